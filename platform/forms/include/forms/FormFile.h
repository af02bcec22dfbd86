// The form-file format: one readable text file per form that describes the form's properties,
// its controls (kind, name, properties, nesting inside containers) and its menu tree.
//
//   # comment to the end of the line
//   Form frmOptions {
//       Caption = "Options"
//       ClientWidth = 3255
//       BackColor = 0x8000000F
//       Icon = base64("AAABAAEAEBAQ..." "...")
//       Frame Frame1 {
//           Caption = "Default path"
//           OptionButton optfavourite { Caption = "Favourites Folder"  TabIndex = 1 }
//       }
//       Menu mnuurl {
//           Caption = "URL"
//           Menu mnuedit { Caption = "Edit" }
//       }
//   }
//
// A node is a kind, a name, an optional quoted class id (for controls created by ProgID) and a
// block of properties and child nodes. Values are strings with \" \\ \n \r \t and \xHH escapes,
// integers (decimal, or 0x hex), numbers with a fraction, true/false, and base64 blobs. Order
// is kept; property names match without regard to case.
//
// Values are core::Variants typed as literals are: true/false Boolean, an integer Integer or
// Long by its size (a Double beyond), a fraction Double, hex an OLE colour, text String, base64
// Byte(). A suffix makes the type explicit (5& Long, 5% Integer, 2.5! Single) where nothing
// else declares it; a property that declares a type converts the value to it when set.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "core/Strings.h"
#include "core/Variant.h"

namespace forms {

// The host's "bad file format" error, for form text that does not parse.
constexpr int kErrBadFileFormat = 321;

struct FormNode {
    std::string kind;    // "Form", "TextBox", "Menu", ...
    std::string name;    // "frmOptions", "txtName", ...
    std::string progId;  // empty for the intrinsic kinds
    std::vector<std::pair<std::string, core::Variant>> properties;
    std::vector<FormNode> children;
    int line = 0;  // where the node starts in its text, for messages

    const core::Variant* Find(std::string_view property) const;  // without regard to case
    void Set(std::string_view property, core::Variant value);     // replaces or appends

    bool operator==(const FormNode& o) const {
        return kind == o.kind && name == o.name && progId == o.progId &&
               properties == o.properties && children == o.children;
    }
};

// Limits that keep hostile text from costing more than a real form ever needs.
struct FormFileLimits {
    std::size_t maxBytes = 32u << 20;
    int maxDepth = 48;
    std::size_t maxNodes = 20000;
    std::size_t maxProperties = 200000;
    std::size_t maxIdentifier = 255;
};

// Parses one form description. Errors carry kErrBadFileFormat and "line L, column C: what".
core::Result<FormNode> ParseFormFile(std::string_view text, const FormFileLimits& limits = {});

// Writes a node so that ParseFormFile gives it back with the same values: equal, for what a
// parse made; numbers are written without suffixes, so a Long that fits an Integer, or a
// Single, comes back typed as its literal.
std::string WriteFormFile(const FormNode& node);

// Names and property keys compare without regard to case.
using core::EqualsNoCase;

}  // namespace forms
