#include "forms/PropertyObject.h"

#include "PictureValue.h"
#include "core/Strings.h"

namespace forms {

namespace {

// A value as a message shows it.
std::string Describe(const core::Variant& v) {
    if (v.IsEmpty()) return "(empty)";
    if (const core::ByteArray* bytes = v.BytesIf())
        return "(" + std::to_string(bytes->size()) + " bytes)";
    if (const std::string* s = v.StringIf()) return "\"" + *s + "\"";
    auto text = v.ToString();
    return text ? *text : std::string("(") + v.TypeName() + ")";
}

}  // namespace

const PropertyObject::Entry* PropertyObject::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (core::EqualsNoCase(e.info.name, name)) return &e;
    return nullptr;
}

void PropertyObject::AddProperty(std::string name, ole::ValueType type, Getter get, Setter set) {
    ole::MemberInfo info;
    info.name = std::move(name);
    info.type = type;
    info.canGet = static_cast<bool>(get);
    info.canLet = static_cast<bool>(set);
    info.canSet = info.canLet && (type == ole::ValueType::Picture ||
                                  type == ole::ValueType::Object || type == ole::ValueType::Variant);
    for (Entry& e : entries_) {
        if (core::EqualsNoCase(e.info.name, info.name)) {  // a subclass redefines its base's property
            e.info = std::move(info);
            e.get = std::move(get);
            e.set = std::move(set);
            return;
        }
    }
    entries_.push_back({std::move(info), std::move(get), std::move(set)});
}

core::Error PropertyObject::SetProperty(std::string_view name, const core::Variant& value) {
    const Entry* e = Find(name);
    if (!e) return core::Error(kErrNoSuchProperty, "no property " + std::string(name));
    if (!e->set) return core::Error(kErrPropertyReadOnly, std::string(name) + " is read-only");
    core::Error err = e->set(value);
    if (err && err.Description().empty())
        return core::Error(err.Number(),
                           "invalid value " + Describe(value) + " for " + std::string(name));
    return err;
}

bool PropertyObject::GetProperty(std::string_view name, core::Variant* out) const {
    const Entry* e = Find(name);
    if (!e || !e->get) return false;
    *out = e->get();
    return true;
}

bool PropertyObject::HasProperty(std::string_view name) const { return Find(name) != nullptr; }

const ole::MemberInfo* PropertyObject::DescribeProperty(std::string_view name) const {
    const Entry* e = Find(name);
    return e ? &e->info : nullptr;
}

std::vector<std::string> PropertyObject::PropertyNames() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) names.push_back(e.info.name);
    return names;
}

void PropertyObject::AddFontProperties(std::function<const Font&()> get,
                                       std::function<void(const Font&)> set) {
    auto one = [&](const char* name, auto read, auto write) {
        using T = decltype(read(get()));
        using Traits = ole::ValueTraits<T>;
        AddProperty(
            name, Traits::kType, [get, read] { return Traits::To(read(get())); },
            [get, set, write](const core::Variant& v) -> core::Error {
                auto t = Traits::From(v);
                if (!t) return core::Error(core::kErrInvalidPropertyValue);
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
