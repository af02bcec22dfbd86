// A typed table of objects addressed by small integer handles. A handle carries its kind, a
// generation and a slot index, so a stale handle, or a handle of another kind, finds nothing
// instead of someone else's object. Used from the UI thread only; no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace core {

// Handle layout: kind in the top 5 bits, generation in the next 11, slot index in the low 16.
// Kind 0 is never used, so a valid handle is never 0.
struct HandleBits {
    static constexpr std::uint32_t kIndexBits = 16;
    static constexpr std::uint32_t kGenerationBits = 11;
    static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr std::uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
    static constexpr std::uint32_t kKindShift = kIndexBits + kGenerationBits;

    static constexpr std::uint32_t Kind(std::uint32_t h) { return h >> kKindShift; }
    static constexpr std::uint32_t Generation(std::uint32_t h) {
        return (h >> kIndexBits) & kGenerationMask;
    }
    static constexpr std::uint32_t Index(std::uint32_t h) { return h & kIndexMask; }
    static constexpr std::uint32_t Make(std::uint32_t kind, std::uint32_t gen, std::uint32_t index) {
        return (kind << kKindShift) | ((gen & kGenerationMask) << kIndexBits) | index;
    }
};

// Handle kinds. Every table in the platform layer takes one of these, so that handles of
// different tables never compare equal.
enum class HandleKind : std::uint32_t {
    DC = 1,
    Bitmap = 2,
    Palette = 3,
    Brush = 4,
    Pen = 5,
    Font = 6,
    Icon = 7,
    Window = 8,
    RegistryKey = 9,
    Region = 10,
    Timer = 11,
    Menu = 12,
};

template <class T>
class HandleTable {
public:
    // Slot 0 stays empty, so that handle 0 finds nothing without a test of its own.
    explicit HandleTable(HandleKind kind) : kind_(static_cast<std::uint32_t>(kind)), slots_(1) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores the object and returns its handle, or 0 when the table is full.
    std::uint32_t Add(std::unique_ptr<T> object) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() > HandleBits::kIndexMask) return 0;  // slot 0 included
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        slot.handle = HandleBits::Make(kind_, slot.generation, index);
        ++live_;
        return slot.handle;
    }

    // The object behind a handle, or nullptr for 0, a stale handle or another kind's handle.
    // Every call into the platform layer looks its handles up, so this is one compare: a live
    // slot holds its own handle (kind and generation included), an empty one 0.
    T* Get(std::uint32_t handle) const {
        const std::uint32_t index = HandleBits::Index(handle);
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.handle == handle ? slot.object.get() : nullptr;
    }

    bool Owns(std::uint32_t handle) const { return Get(handle) != nullptr; }

    // Removes the object and hands it back; nullptr when the handle is not live.
    std::unique_ptr<T> Remove(std::uint32_t handle) {
        if (!Get(handle)) return nullptr;
        return RemoveLive(handle);
    }
    // The same for a handle just found live with Get, without looking it up again.
    std::unique_ptr<T> RemoveLive(std::uint32_t handle) {
        const std::uint32_t index = HandleBits::Index(handle);
        Slot& slot = slots_[index];
        std::unique_ptr<T> out = std::move(slot.object);
        slot.handle = 0;
        slot.generation = (slot.generation + 1) & HandleBits::kGenerationMask;
        free_.push_back(index);
        --live_;
        return out;
    }

    std::size_t LiveCount() const { return live_; }
    std::uint32_t Kind() const { return kind_; }

    // Calls fn(handle, object) for every live entry.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (std::uint32_t i = 1; i < slots_.size(); ++i) {
            if (slots_[i].object) fn(slots_[i].handle, *slots_[i].object);
        }
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        std::uint32_t handle = 0;  // while live
        std::uint32_t generation = 1;
    };
    std::uint32_t kind_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace core
