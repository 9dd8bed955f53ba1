// List<T>: the engine's ordered list of values, with an add hook and a remove hook that every
// append and every removal passes through.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

template <class T> class List
{
public:
    List() = default;
    // A copy holds the same elements in the same order; no add hook runs for it.
    List(const List&) = default;
    List& operator=(const List&) = default;
    // Removes the elements last to first before freeing them. By then a derived list's part is
    // gone, so its own remove hook is not called: a derived list that needs it for the remaining
    // elements calls Clear in its own destructor.
    virtual ~List() { Clear(); }

    // Called with the stored element right after it was appended or inserted.
    virtual void OnAdd(T&) {}
    // Called with the element while it is still in place, right before it is erased.
    virtual void OnRemove(T&) {}

    T& Add(const T& value)
    {
        mItems.push_back(value);
        T& stored = mItems.back();
        OnAdd(stored);
        return stored;
    }

    // Inserts before the element at the index (Count appends), then runs the add hook.
    T& Insert(int index, const T& value)
    {
        CheckInsertIndex(index);
        auto it = mItems.insert(mItems.begin() + index, value);
        OnAdd(*it);
        return *it;
    }

    int Count() const { return static_cast<int>(mItems.size()); }

    // Indices outside [0, Count) raise std::out_of_range.
    T& At(int index) { return mItems.at(CheckIndex(index)); }
    const T& At(int index) const { return mItems.at(CheckIndex(index)); }
    T& operator[](int index) { return At(index); }
    const T& operator[](int index) const { return At(index); }

    void RemoveAt(int index)
    {
        std::size_t i = CheckIndex(index);
        OnRemove(mItems.at(i));
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Removes from the back, so no element moves while the list empties.
    void Clear()
    {
        for (int i = Count() - 1; i >= 0; --i)
            RemoveAt(i);
    }

    bool Contains(const T& value) const
    {
        for (const T& item : mItems)
        {
            if (item == value)
                return true;
        }
        return false;
    }

    // Removes the first element equal to the value; nothing when none is.
    void Remove(const T& value)
    {
        for (int i = 0; i < Count(); ++i)
        {
            if (mItems[static_cast<std::size_t>(i)] == value)
            {
                RemoveAt(i);
                return;
            }
        }
    }

    // Walking and reordering in place (no hooks run).
    typename std::vector<T>::iterator begin() { return mItems.begin(); }
    typename std::vector<T>::iterator end() { return mItems.end(); }
    typename std::vector<T>::const_iterator begin() const { return mItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return mItems.end(); }

private:
    std::size_t CheckIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of range");
        return static_cast<std::size_t>(index);
    }
    void CheckInsertIndex(int index) const
    {
        if (index < 0 || index > Count())
            throw std::out_of_range("List insert index out of range");
    }

    std::vector<T> mItems;
};

// Removes the last element of a list that is not empty and returns it: the pop of the engine's
// saved-value stacks.
template <class T> T TakeLast(List<T>& list)
{
    int last = list.Count() - 1;
    T value = list.At(last);
    list.RemoveAt(last);
    return value;
}
