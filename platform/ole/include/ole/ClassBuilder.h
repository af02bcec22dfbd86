// Declares a component class's members once, in a table, and builds its ClassDef:
//
//   const ole::ClassDef& TransImg::Class() {
//       static const ole::ClassDef def =
//           ole::ClassBuilder<TransImg>("TransImg")
//               .Clsid(kClsidTransImg)
//               .ProgId("HalcyrixTransImg.TransImg")
//               .TypeLib(kTransImgLib)
//               .Control()
//               .Interface("_TransImg", kIidTransImg)
//               .EventInterface("__TransImg", kIidTransImgEvents)
//               .Enum("eBorderStyle", {{"None", 0}, {"FixedSingle", 1}})
//               .Property("AutoSize", &TransImg::AutoSize, &TransImg::SetAutoSize)
//                   .Persist(true)
//               .Property("BorderStyle", &TransImg::BorderStyle, &TransImg::SetBorderStyle)
//                   .OfEnum("eBorderStyle")
//               .Property("Picture", &TransImg::Picture, &TransImg::SetPicture)  // a Set
//               .Method("Point", &TransImg::Point, {"x", "y"})
//               .Method("AboutBox", &TransImg::AboutBox).Id(-552).Hidden()
//               .Event("MouseDown", {{"Button", ole::ValueType::Int16},
//                                    {"Shift", ole::ValueType::Int16},
//                                    {"x", ole::ValueType::Single},
//                                    {"y", ole::ValueType::Single}})
//               .Event("Resize", {{"Width", ole::ValueType::Int32},
//                                 {"Height", ole::ValueType::Int32}})
//               .Build();
//       return def;
//   }
//
// Getters, setters and methods are member functions or lambdas taking the object first
// (`[](TransImg& self, ...)`). Types map to declared types through ValueTraits; a property of
// a picture or object type gets Set instead of Let, a Variant property both. Getters may return
// T or core::Result<T>; setters return void or core::Error; methods return void, T,
// core::Result<T> or core::Error. A method parameter of type std::optional<T> is optional
// (left out or Missing gives std::nullopt); a parameter of type core::Variant& is by reference.
//
// Dispatch ids count from 1 in declaration order, separately for members and events, unless
// Id() gives one. Help(), Id(), Hidden(), DefaultMember(), OfEnum() and Persist() modify the
// item declared last (Help() before any member describes the class). A malformed table (a
// duplicate name or id, an unknown enumeration) stops the program when it is built: it is a
// programming error found by the first test that uses the class.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ole/ClassDef.h"
#include "ole/DispatchObject.h"
#include "ole/MemberTable.h"
#include "ole/TypeInfo.h"
#include "ole/ValueTraits.h"

namespace ole {
namespace detail {

template <class F>
struct FnTraits;
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Return = R;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Return = R;
    using Args = std::tuple<A...>;
};

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class F, bool kDirect = std::is_member_function_pointer_v<F> || std::is_pointer_v<F>>
struct RawFn {
    using type = F;
};
template <class F>
struct RawFn<F, false> {
    using type = decltype(&F::operator());
};

// Return type and parameters (after the object) of a member function, a function pointer or a
// lambda whose first parameter is the object.
template <class F, bool kMember = std::is_member_function_pointer_v<F>>
struct Callable {
    using Return = typename FnTraits<typename RawFn<F>::type>::Return;
    using Params = typename FnTraits<typename RawFn<F>::type>::Args;
};
template <class F>
struct Callable<F, false> {
    using Return = typename FnTraits<typename RawFn<F>::type>::Return;
    using Params = typename DropFirst<typename FnTraits<typename RawFn<F>::type>::Args>::type;
};

template <class T>
struct IsOptional : std::false_type {
    using Value = T;
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<core::Result<T>> : std::true_type {};

template <class R>
struct Unwrapped {
    using type = R;
};
template <class T>
struct Unwrapped<core::Result<T>> {
    using type = T;
};

// A parameter as declared: by value (T, const T&), optional (std::optional<T>) or by reference
// (core::Variant&).
template <class A>
struct ParamTraits {
    using Decayed = std::remove_cvref_t<A>;
    static constexpr bool kByRef =
        std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    static_assert(!kByRef || std::is_same_v<Decayed, core::Variant>,
                  "by-reference parameters are core::Variant&");
    static constexpr bool kOptional = IsOptional<Decayed>::value;
    using Value = typename IsOptional<Decayed>::Value;
    // What the call keeps between conversion and the call itself.
    using Stored = std::conditional_t<kByRef, core::Variant*, Decayed>;

    static ParamInfo Info(std::string name) {
        ParamInfo p(std::move(name), ValueTraits<Value>::kType, kByRef);
        p.optional = kOptional;
        return p;
    }

    static core::Result<Stored> Convert(std::span<core::Variant> args, std::size_t i) {
        if constexpr (kByRef) {
            return &args[i];
        } else if constexpr (kOptional) {
            if (i >= args.size() || args[i].IsMissing()) return Stored();
            auto v = ValueTraits<Value>::From(args[i]);
            if (!v) return v.GetError();
            return Stored(std::move(*v));
        } else {
            return ValueTraits<Value>::From(args[i]);
        }
    }

    static decltype(auto) Pass(Stored& s) {
        if constexpr (kByRef)
            return *s;
        else
            return std::move(s);
    }
};

template <class R>
core::Result<core::Variant> ResultToVariant(R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, core::Error>) {
        if (r) return r;
        return core::Variant();
    } else if constexpr (IsResult<D>::value) {
        if (!r) return r.GetError();
        return ValueTraits<typename Unwrapped<D>::type>::To(std::move(*r));
    } else {
        return ValueTraits<D>::To(std::forward<R>(r));
    }
}

template <class R>
constexpr ValueType ReturnType() {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<D> || std::is_same_v<D, core::Error>)
        return ValueType::Void;
    else
        return ValueTraits<typename Unwrapped<D>::type>::kType;
}

}  // namespace detail

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(std::string className) { info_.name = std::move(className); }

    ClassBuilder& Clsid(const Guid& clsid) {
        info_.clsid = clsid;
        return *this;
    }
    ClassBuilder& ProgId(std::string progId, std::string versionIndependentProgId = {}) {
        info_.progId = std::move(progId);
        info_.versionIndependentProgId = std::move(versionIndependentProgId);
        return *this;
    }
    ClassBuilder& TypeLib(TypeLibInfo lib) {
        info_.typeLib = std::move(lib);
        return *this;
    }
    ClassBuilder& Control() {
        info_.flags |= kClassControl;
        return *this;
    }
    // The property pages of the class, by name, in the order a property sheet shows them.
    ClassBuilder& PropertyPages(std::vector<std::string> pages) {
        info_.propertyPages = std::move(pages);
        return *this;
    }
    ClassBuilder& ClassFlags(std::uint32_t flags) {
        info_.flags |= flags;
        return *this;
    }
    // The default interface; dual unless flags say otherwise.
    ClassBuilder& Interface(std::string name, const Guid& iid,
                            std::uint32_t flags = kInterfaceDual) {
        info_.interface.name = std::move(name);
        info_.interface.iid = iid;
        info_.interface.flags = flags;
        return *this;
    }
    ClassBuilder& EventInterface(std::string name, const Guid& iid, std::uint32_t flags = 0) {
        info_.events.name = std::move(name);
        info_.events.iid = iid;
        info_.events.flags = kInterfaceSource | flags;
        return *this;
    }
    ClassBuilder& Enum(std::string name, std::vector<EnumValue> values) {
        info_.enums.push_back({std::move(name), {}, std::move(values)});
        last_ = Last::Enum;
        return *this;
    }

    // A property with get and let (or set, for pictures and objects; both for Variants).
    template <class G, class S>
    ClassBuilder& Property(std::string name, G getter, S setter) {
        using Value = std::remove_cvref_t<typename detail::Unwrapped<
            std::remove_cvref_t<typename detail::Callable<G>::Return>>::type>;
        using SetterParams = typename detail::Callable<S>::Params;
        static_assert(std::tuple_size_v<SetterParams> == 1, "a setter takes one value");
        using SetValue = std::remove_cvref_t<std::tuple_element_t<0, SetterParams>>;
        static_assert(std::is_same_v<Value, SetValue>, "getter and setter types differ");
        AddGetter<Value>(std::move(name), std::move(getter));
        MemberInfo& m = info_.interface.members.back();
        MemberImpl& impl = impls_.back();
        auto put = TypedPutter<DispatchObject, Value>(
            [setter](DispatchObject& self, Value value) -> decltype(auto) {
                return std::invoke(setter, static_cast<T&>(self), std::move(value));
            });
        const ValueType type = ValueTraits<Value>::kType;
        m.canLet = AssignedByLet(type);
        m.canSet = AssignedBySet(type);
        if (m.canLet) impl.let = put;
        if (m.canSet) impl.set = put;
        return *this;
    }

    template <class G>
    ClassBuilder& ReadOnlyProperty(std::string name, G getter) {
        using Value = std::remove_cvref_t<typename detail::Unwrapped<
            std::remove_cvref_t<typename detail::Callable<G>::Return>>::type>;
        AddGetter<Value>(std::move(name), std::move(getter));
        return *this;
    }

    // A property given directly as Variant functions; either function may be empty.
    ClassBuilder& RawProperty(std::string name, ValueType type,
                              std::function<core::Result<core::Variant>(T&)> get,
                              std::function<core::Error(T&, const core::Variant&)> let,
                              std::function<core::Error(T&, const core::Variant&)> set = {}) {
        MemberInfo m;
        m.name = std::move(name);
        m.type = type;
        MemberImpl impl;
        if (get) {
            m.canGet = true;
            impl.get = [get](DispatchObject& self) { return get(static_cast<T&>(self)); };
        }
        if (let) {
            m.canLet = true;
            impl.let = [let](DispatchObject& self, const core::Variant& v) {
                return let(static_cast<T&>(self), v);
            };
        }
        if (set) {
            m.canSet = true;
            impl.set = [set](DispatchObject& self, const core::Variant& v) {
                return set(static_cast<T&>(self), v);
            };
        }
        AddMember(std::move(m), std::move(impl));
        return *this;
    }

    template <class M>
    ClassBuilder& Method(std::string name, M method, std::vector<std::string> paramNames = {}) {
        using Params = typename detail::Callable<M>::Params;
        using Return = typename detail::Callable<M>::Return;
        MemberInfo m;
        m.name = std::move(name);
        m.isMethod = true;
        m.type = detail::ReturnType<Return>();
        AddParams<Params>(m, paramNames, std::make_index_sequence<std::tuple_size_v<Params>>());
        MemberImpl impl;
        impl.call = [method](DispatchObject& self,
                             std::span<core::Variant> args) -> core::Result<core::Variant> {
            return CallMethod<Params, Return>(
                static_cast<T&>(self), method, args,
                std::make_index_sequence<std::tuple_size_v<Params>>());
        };
        AddMember(std::move(m), std::move(impl));
        return *this;
    }

    // A method given directly as a Variant function, with its declared parameters.
    ClassBuilder& RawMethod(
        std::string name, std::vector<ParamInfo> params, ValueType result,
        std::function<core::Result<core::Variant>(T&, std::span<core::Variant>)> call) {
        MemberInfo m;
        m.name = std::move(name);
        m.isMethod = true;
        m.type = result;
        m.params = std::move(params);
        MemberImpl impl;
        impl.call = [call](DispatchObject& self, std::span<core::Variant> args) {
            return call(static_cast<T&>(self), args);
        };
        AddMember(std::move(m), std::move(impl));
        return *this;
    }

    ClassBuilder& Event(std::string name, std::vector<ParamInfo> params = {}) {
        MemberInfo e;
        e.name = std::move(name);
        e.isMethod = true;
        e.id = nextEventId_++;
        e.params = std::move(params);
        info_.events.members.push_back(std::move(e));
        last_ = Last::Event;
        return *this;
    }

    // Modifiers of the item declared last.
    ClassBuilder& Help(std::string text) {
        switch (last_) {
            case Last::Class:
                info_.help = std::move(text);
                break;
            case Last::Member:
                info_.interface.members.back().help = std::move(text);
                break;
            case Last::Event:
                info_.events.members.back().help = std::move(text);
                break;
            case Last::Enum:
                info_.enums.back().help = std::move(text);
                break;
        }
        return *this;
    }
    ClassBuilder& Id(DispId id) {
        if (last_ == Last::Member)
            info_.interface.members.back().id = id;
        else if (last_ == Last::Event)
            info_.events.members.back().id = id;
        else
            Misuse("Id() without a member or event");
        return *this;
    }
    ClassBuilder& Hidden() {
        if (last_ == Last::Member)
            info_.interface.members.back().flags |= kMemberHidden;
        else if (last_ == Last::Event)
            info_.events.members.back().flags |= kMemberHidden;
        else
            Misuse("Hidden() without a member or event");
        return *this;
    }
    ClassBuilder& DefaultMember() {
        MemberInfo& m = LastMember("DefaultMember()");
        m.flags |= kMemberDefault;
        m.id = kDispIdValue;
        return *this;
    }
    ClassBuilder& OfEnum(std::string enumName) {
        LastMember("OfEnum()").enumName = std::move(enumName);
        return *this;
    }
    // The generic property-bag support saves and loads this property under its name.
    ClassBuilder& Persist(core::Variant writeDefault) {
        MemberInfo& m = LastMember("Persist()");
        if (m.isMethod || !m.canGet || !(m.canLet || m.canSet))
            Misuse("Persist() needs a property with get and let or set");
        m.persisted = true;
        m.persistDefault = std::move(writeDefault);
        return *this;
    }

    ClassDef Build() {
        Check(info_.interface.members, "member");
        Check(info_.events.members, "event");
        auto known = [this](const std::string& e) { return e.empty() || info_.FindEnum(e); };
        for (const MemberInfo& m : info_.interface.members) {
            if (!known(m.enumName)) Misuse("unknown enumeration " + m.enumName);
            for (const ParamInfo& p : m.params)
                if (!known(p.enumName)) Misuse("unknown enumeration " + p.enumName);
        }
        return ClassDef(info_, impls_);
    }

  private:
    enum class Last { Class, Member, Event, Enum };

    [[noreturn]] void Misuse(const std::string& what) const {
        std::fprintf(stderr, "class %s: %s\n", info_.name.c_str(), what.c_str());
        std::abort();
    }
    MemberInfo& LastMember(const char* what) {
        if (last_ != Last::Member) Misuse(std::string(what) + " without a member");
        return info_.interface.members.back();
    }
    void Check(const std::vector<MemberInfo>& list, const char* kind) const {
        std::set<DispId> ids;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!ids.insert(list[i].id).second)
                Misuse(std::string("duplicate ") + kind + " id " + std::to_string(list[i].id));
            for (std::size_t j = 0; j < i; ++j)
                if (NamesEqual(list[i].name, list[j].name))
                    Misuse(std::string("duplicate ") + kind + " " + list[i].name);
        }
    }

    void AddMember(MemberInfo m, MemberImpl impl) {
        m.id = nextMemberId_++;
        info_.interface.members.push_back(std::move(m));
        impls_.push_back(std::move(impl));
        last_ = Last::Member;
    }

    template <class Value, class G>
    void AddGetter(std::string name, G getter) {
        MemberInfo m;
        m.name = std::move(name);
        m.type = ValueTraits<Value>::kType;
        m.canGet = true;
        MemberImpl impl;
        impl.get = [getter](DispatchObject& self) -> core::Result<core::Variant> {
            return detail::ResultToVariant(std::invoke(getter, static_cast<T&>(self)));
        };
        AddMember(std::move(m), std::move(impl));
    }

    template <class Params, std::size_t... I>
    static void AddParams(MemberInfo& m, const std::vector<std::string>& names,
                          std::index_sequence<I...>) {
        (m.params.push_back(detail::ParamTraits<std::tuple_element_t<I, Params>>::Info(
             I < names.size() ? names[I] : "arg" + std::to_string(I + 1))),
         ...);
    }

    template <class Params, class Return, class M, std::size_t... I>
    static core::Result<core::Variant> CallMethod(T& self, M& method, std::span<core::Variant> args,
                                                  std::index_sequence<I...>) {
        (void)args;  // unused by methods without parameters
        std::tuple<
            core::Result<typename detail::ParamTraits<std::tuple_element_t<I, Params>>::Stored>...>
            converted{detail::ParamTraits<std::tuple_element_t<I, Params>>::Convert(args, I)...};
        core::Error failure;
        ((failure = failure ? failure : std::get<I>(converted).GetError()), ...);
        if (failure) return failure;
        if constexpr (std::is_void_v<Return>) {
            std::invoke(method, self,
                        detail::ParamTraits<std::tuple_element_t<I, Params>>::Pass(
                            std::get<I>(converted).Value())...);
            return core::Variant();
        } else {
            return detail::ResultToVariant(
                std::invoke(method, self,
                            detail::ParamTraits<std::tuple_element_t<I, Params>>::Pass(
                                std::get<I>(converted).Value())...));
        }
    }

    ClassInfo info_;
    std::vector<MemberImpl> impls_;
    DispId nextMemberId_ = 1;
    DispId nextEventId_ = 1;
    Last last_ = Last::Class;
};

}  // namespace ole
