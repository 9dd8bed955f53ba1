// gc<T>: the engine's shared owning pointer. The count of owners lives in a small record of its
// own beside the object; the last owner to let go deletes the object. A weak gc points without
// owning. The count is a plain integer: shared objects belong to one thread at a time.
//
// The record also keeps how to delete the object, as the class it was made with: the object is
// deleted as that class whatever the gc it goes through, and a gc of a class that is only
// declared there may be held, copied and let go (the play screen holds the objects of every
// later layer this way).
//
// The system also spells the type gc<T*>; that spelling is accepted and converts freely to
// and from gc<T>, sharing the same count.
#pragma once

#include <cstddef>
#include <type_traits>

namespace GcDetail
{
// The owners' count of one object and the deletion of it as the class it was made with.
struct Count
{
    int owners;
    void* object;
    void (*destroy)(void*);
};

template <class T> void Destroy(void* object)
{
    delete static_cast<T*>(object);
}
} // namespace GcDetail

template <class T> class gc
{
public:
    using element_type = T;

    gc() = default;
    // Owns p (a new count of 1); a null pointer gives the null gc, without a count.
    explicit gc(T* p) : mPtr(p), mCount(p != nullptr ? CreateCount(p) : nullptr) {}
    gc(std::nullptr_t) {}
    gc(const gc& other) : mPtr(other.mPtr), mCount(other.mCount) { AddOwner(); }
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
        GcDetail::Count* count = other.mCount;
        if (count != nullptr)
            ++count->owners;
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
        GcDetail::Count* count = mCount;
        mPtr = nullptr;
        mCount = nullptr;
        if (count != nullptr && --count->owners == 0)
        {
            void* object = count->object;
            void (*destroy)(void*) = count->destroy;
            delete count;
            destroy(object);
        }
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

    static GcDetail::Count* CreateCount(T* p) { return new GcDetail::Count{1, p, &GcDetail::Destroy<T>}; }
    void AddOwner()
    {
        if (mCount != nullptr)
            ++mCount->owners;
    }

    T* mPtr = nullptr;
    GcDetail::Count* mCount = nullptr;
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
