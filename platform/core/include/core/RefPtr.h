// Intrusive reference counting in the COM style: objects start with a count of one, AddRef and
// Release adjust it, the last Release deletes. RefPtr holds one reference.
#pragma once

#include <cstdint>
#include <utility>

namespace core {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    std::uint32_t AddRef() { return ++refs_; }
    std::uint32_t Release() {
        const std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    std::uint32_t RefCount() const { return refs_; }

protected:
    virtual ~RefCounted() = default;

private:
    std::uint32_t refs_ = 1;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    // Takes over a reference the caller already owns (a freshly created object's first one).
    static RefPtr Adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    explicit RefPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.Get()) {  // NOLINT(google-explicit-constructor)
        if (p_) p_->AddRef();
    }
    ~RefPtr() { Reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    void Reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
    return RefPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace core
