// gc<T>: the engine's shared owning pointer. The count of owners lives in a block of its own;
// the last owner to let go deletes the object. A weak gc points without owning.
// The count is a plain integer: shared objects belong to one thread at a time.
//
// The count's block also keeps how to delete the object, taken when the first gc was made from
// the new object: the object is deleted as what it was made, whatever gc lets go of it last. So
// a class may hold a gc of a type that is only declared where the class is destroyed (the game's
// screens, which its members name before they are written), and a gc of a base without a
// virtual destructor still deletes the whole object.
//
// The system also spells the type gc<T*>; that spelling is accepted and converts freely to
// and from gc<T>, sharing the same count.
#pragma once

#include <cstddef>
#include <type_traits>

// The block every owner of one object shares: the count, the object as it was made, and the
// deletion of that type, which also deletes the block. The last owner hands both to that call:
// a gc never frees the block itself, so an optimiser that cannot tell the count of one copy
// from another's (two gcs sharing a block, inlined one after the other) never sees a free
// followed by a read, and has no false use after free to report.
struct GcCount
{
    int owners;
    void* object;
    void (*destroy)(GcCount*);
};

template <class T> class gc
{
public:
    using element_type = T;

    gc() = default;
    // Owns p (a new count of 1); a null pointer gives the null gc, without a count.
    explicit gc(T* p) : mPtr(p), mCount(p != nullptr ? CreateCount(p) : nullptr) {}
    gc(std::nullptr_t) {}
    gc(const gc& other) : mPtr(other.mPtr), mCount(other.mCount) { AddOwner(); }
    // A move hands the share over: the count does not change, and the source is left null.
    gc(gc&& other) noexcept : mPtr(other.mPtr), mCount(other.mCount)
    {
        other.mPtr = nullptr;
        other.mCount = nullptr;
    }
    // A gc of a derived class converts to a gc of its base, sharing the count.
    template <class U, class E = typename gc<U>::element_type,
              class = std::enable_if_t<std::is_convertible_v<E*, T*> && !std::is_same_v<E, T>>>
    gc(const gc<U>& other) : mPtr(other.mPtr), mCount(other.mCount)
    {
        AddOwner();
    }
    ~gc() { Release(); }

    // The new object is counted before the old one is let go, so assigning a gc to itself,
    // or from a gc that the old object owns, is safe.
    gc& operator=(const gc& other)
    {
        T* ptr = other.mPtr;
        GcCount* count = other.mCount;
        if (count != nullptr)
            ++count->owners;
        Release();
        mPtr = ptr;
        mCount = count;
        return *this;
    }
    // The source's share is taken before the old object is let go, so moving from a gc that the
    // old object owns is safe; a gc moved into itself stays as it is.
    gc& operator=(gc&& other) noexcept
    {
        if (&other == this)
            return *this;
        T* ptr = other.mPtr;
        GcCount* count = other.mCount;
        other.mPtr = nullptr;
        other.mCount = nullptr;
        Release();
        mPtr = ptr;
        mCount = count;
        return *this;
    }

    // Refers to p without owning it: copies of it never delete p.
    static gc Weak(T* p)
    {
        gc result;
        result.mPtr = p;
        return result;
    }

    // A gc<T> of the same object when it is a T (run-time type check), sharing the count;
    // otherwise the null gc, the source's count untouched.
    template <class U> static gc DynamicCast(const gc<U>& other)
    {
        gc result;
        T* ptr = dynamic_cast<T*>(other.mPtr);
        if (ptr == nullptr)
            return result;
        result.mPtr = ptr;
        result.mCount = other.mCount;
        result.AddOwner();
        return result;
    }

    // Lets go of this owner's share (deleting the object when it was the last) and leaves
    // this gc null, so a later release or destruction does nothing more.
    void Release()
    {
        GcCount* count = mCount;
        mPtr = nullptr;
        mCount = nullptr;
        if (count != nullptr && --count->owners == 0)
            count->destroy(count);
    }

    T* Get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

    // Owners sharing the object (0 for a null or weak gc).
    int UseCount() const { return mCount != nullptr ? mCount->owners : 0; }

    template <class U> bool operator==(const gc<U>& other) const { return mPtr == other.mPtr; }
    template <class U> bool operator==(const U* other) const { return mPtr == other; }
    bool operator==(std::nullptr_t) const { return mPtr == nullptr; }
    template <class U> bool operator<(const gc<U>& other) const { return mPtr < other.mPtr; }

private:
    template <class U> friend class gc;

    static GcCount* CreateCount(T* p)
    {
        static_assert(sizeof(T) > 0, "a gc is made from an object of a complete type");
        return new GcCount{1, const_cast<void*>(static_cast<const volatile void*>(p)), &DestroyLast};
    }
    // The block goes before the object: whatever the object's destructor lets go of no longer
    // finds this count.
    static void DestroyLast(GcCount* count)
    {
        T* object = static_cast<T*>(count->object);
        delete count;
        delete object;
    }
    void AddOwner()
    {
        if (mCount != nullptr)
            ++mCount->owners;
    }

    T* mPtr = nullptr;
    GcCount* mCount = nullptr;
};

// gc<T*> is gc<T> under the system's other spelling.
template <class T> class gc<T*> : public gc<T>
{
public:
    using gc<T>::gc;
    gc() = default;
    gc(const gc<T>& other) : gc<T>(other) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    gc(const gc<U*>& other) : gc<T>(static_cast<const gc<U>&>(other))
    {
    }
    gc& operator=(const gc<T>& other)
    {
        gc<T>::operator=(other);
        return *this;
    }

    static gc Weak(T* p) { return gc<T>::Weak(p); }
    template <class U> static gc DynamicCast(const gc<U>& other) { return gc<T>::DynamicCast(other); }
};
