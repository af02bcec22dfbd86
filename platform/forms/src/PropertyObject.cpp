/*
 * Keeps a table of named properties for an object and reads and writes them by name. AddProperty
 * adapts getter and setter callbacks that take no object into the table's form; SetProperty and
 * GetProperty look a name up and call them, and SetProperty turns a bare failure into a message
 * naming the value and the property. The font and picture helpers build such callbacks for groups
 * of related properties.
 */
#include "forms/PropertyObject.h"

#include "PictureValue.h"
#include "core/Strings.h"

namespace forms {

namespace {

// A value as a message shows it.
std::string Describe(const core::Variant& v) {
    // Strings are quoted and byte arrays shown only by size; other values use their text or, when
    // they have none, their type name.
    if (v.IsEmpty()) return "(empty)";
    if (const core::ByteArray* bytes = v.BytesIf())
        return "(" + std::to_string(bytes->size()) + " bytes)";
    if (const std::string* s = v.StringIf()) return "\"" + *s + "\"";
    auto text = v.ToString();
    return text ? *text : std::string("(") + v.TypeName() + ")";
}

}  // namespace

void PropertyObject::AddProperty(std::string name, ole::ValueType type, Getter get, Setter set) {
    std::function<core::Result<core::Variant>(PropertyObject&)> read;
    // A missing getter leaves read empty, which GetProperty treats as unreadable.
    if (get)
        read = [get = std::move(get)](PropertyObject&) -> core::Result<core::Variant> {
            return get();
        };
    std::function<core::Error(PropertyObject&, const core::Variant&)> write;
    if (set)
        write = [set = std::move(set)](PropertyObject&, const core::Variant& v) { return set(v); };
    properties_.AddProperty(std::move(name), type, std::move(read), std::move(write), kLetAlways);
}

core::Error PropertyObject::SetProperty(std::string_view name, const core::Variant& value) {
    const auto* p = properties_.Find(name);
    if (!p) return core::Error(kErrNoSuchProperty, "no property " + std::string(name));
    // A property with neither let nor set access is refused before its setter is called.
    if (!p->info.canLet && !p->info.canSet)
        return core::Error(kErrPropertyReadOnly, std::string(name) + " is read-only");
    core::Error err = properties_.Assign(*this, *p, value);
    // A setter error with no text gets one naming the value and property, e.g. invalid value "abc"
    // for Width; an error with its own text is passed on as it is.
    if (err && err.Description().empty())
        return core::Error(err.Number(),
                           "invalid value " + Describe(value) + " for " + std::string(name));
    return err;
}

bool PropertyObject::GetProperty(std::string_view name, core::Variant* out) const {
    const auto* p = properties_.Find(name);
    // False for an unknown name, a property with no getter or a failed getter; out is then left as
    // it was.
    if (!p || !p->access.get) return false;
    // Getters only read; they take the object as setters do.
    auto value = p->access.get(const_cast<PropertyObject&>(*this));
    if (!value) return false;
    *out = std::move(*value);
    return true;
}

bool PropertyObject::HasProperty(std::string_view name) const {
    return properties_.Find(name) != nullptr;
}

const ole::MemberInfo* PropertyObject::DescribeProperty(std::string_view name) const {
    const auto* p = properties_.Find(name);
    return p ? &p->info : nullptr;
}

std::vector<std::string> PropertyObject::PropertyNames() const {
    std::vector<std::string> names;
    for (const auto& p : properties_.Members()) names.push_back(p.info.name);
    return names;
}

void PropertyObject::AddFontProperties(std::function<const Font&()> get,
                                       std::function<void(const Font&)> set) {
    // one registers a single font field: T is the type its reader returns, and ValueTraits<T>
    // converts that to and from a Variant.
    auto one = [&](const char* name, auto read, auto write) {
        using T = decltype(read(get()));
        using Traits = ole::ValueTraits<T>;
        AddProperty(
            name, Traits::kType, [get, read] { return Traits::To(read(get())); },
            [get, set, write](const core::Variant& v) -> core::Error {
                // A value that does not convert fails before the font is read or changed.
                auto t = Traits::From(v);
                if (!t) return core::Error(core::kErrInvalidPropertyValue);
                // Setting one field reads the whole font, changes that field and writes it all
                // back, so the other fields keep their current values.
                Font f = get();
                write(f, *t);
                set(f);
                return {};
            });
    };
    one("FontName", [](const Font& f) { return f.name; },
        [](Font& f, const std::string& v) { f.name = v; });
    one("FontSize", [](const Font& f) { return f.size; }, [](Font& f, double v) { f.size = v; });
    one("FontBold", [](const Font& f) { return f.bold; }, [](Font& f, bool v) { f.bold = v; });
    one("FontItalic", [](const Font& f) { return f.italic; },
        [](Font& f, bool v) { f.italic = v; });
    one("FontUnderline", [](const Font& f) { return f.underline; },
        [](Font& f, bool v) { f.underline = v; });
    one("FontStrikethru", [](const Font& f) { return f.strikethrough; },
        [](Font& f, bool v) { f.strikethrough = v; });
}

void PropertyObject::AddPictureProperty(std::string name, std::function<ole::PicturePtr()> get,
                                        std::function<void(ole::PicturePtr)> set) {
    // A value that is no picture leaves the picture unchanged and returns the error.
    AddProperty(
        std::move(name), ole::ValueType::Picture, [get] { return PictureToValue(get()); },
        [set](const core::Variant& v) {
            ole::PicturePtr p;
            core::Error e = PictureFromValue(v, &p);
            if (!e) set(std::move(p));
            return e;
        });
}

}  // namespace forms
