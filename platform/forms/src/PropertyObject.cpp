#include "forms/PropertyObject.h"

#include "PictureValue.h"
#include "forms/FormFile.h"

namespace forms {

const PropertyObject::Entry* PropertyObject::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (EqualsNoCase(e.name, name)) return &e;
    return nullptr;
}

void PropertyObject::AddProperty(std::string name, Getter get, Setter set) {
    for (Entry& e : entries_) {
        if (EqualsNoCase(e.name, name)) {  // a subclass redefines its base's property
            e.get = std::move(get);
            e.set = std::move(set);
            return;
        }
    }
    entries_.push_back({std::move(name), std::move(get), std::move(set)});
}

core::Error PropertyObject::SetProperty(std::string_view name, const Value& value) {
    const Entry* e = Find(name);
    if (!e) return core::Error(kErrNoSuchProperty, "no property " + std::string(name));
    if (!e->set) return core::Error(kErrPropertyReadOnly, std::string(name) + " is read-only");
    core::Error err = e->set(value);
    if (err && err.Description().empty())
        return core::Error(err.Number(), "invalid value " + value.Describe() + " for " +
                                             std::string(name));
    return err;
}

bool PropertyObject::GetProperty(std::string_view name, Value* out) const {
    const Entry* e = Find(name);
    if (!e || !e->get) return false;
    *out = e->get();
    return true;
}

bool PropertyObject::HasProperty(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::string> PropertyObject::PropertyNames() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) names.push_back(e.name);
    return names;
}

void PropertyObject::AddFontProperties(std::function<const Font&()> get,
                                       std::function<void(const Font&)> set) {
    auto one = [&](const char* name, auto read, auto write) {
        using T = decltype(read(get()));
        AddProperty(
            name, [get, read] { return ToValue<T>(read(get())); },
            [get, set, write](const Value& v) -> core::Error {
                T t{};
                if (!FromValue<T>(v, &t)) return core::Error(core::kErrInvalidPropertyValue);
                Font f = get();
                write(f, t);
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
        std::move(name), [get] { return PictureToValue(get()); },
        [set](const Value& v) {
            ole::PicturePtr p;
            core::Error e = PictureFromValue(v, &p);
            if (!e) set(std::move(p));
            return e;
        });
}

}  // namespace forms
