// List<T> hooks and removal order, gc<T> ownership and casts, FindOrThrow.
#include "engine/core/FindOrThrow.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A list that records every hook call as "+X" or "-X".
class RecordingList : public List<std::string>
{
public:
    // Cleared here, while log and inPlace still exist and the virtual call still reaches this
    // class's OnRemove; in the base destructor it no longer would.
    ~RecordingList() override { Clear(); }
    void OnAdd(std::string& s) override { log.push_back("+" + s); }
    void OnRemove(std::string& s) override
    {
        // The element is still in place when the hook runs.
        inPlace.push_back(Contains(s));
        log.push_back("-" + s);
    }
    std::vector<std::string> log;
    std::vector<bool> inPlace;
};

std::vector<std::string> Items(const List<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(ListTest, HooksRunInOrderAndClearGoesBackToFront)
{
    RecordingList list;
    EXPECT_EQ(list.Count(), 0);
    // Clearing an empty list must run no hook, so the log stays empty.
    list.Clear();
    EXPECT_TRUE(list.log.empty());

    list.Add("A");
    list.Add("B");
    list.Add("C");
    list.Insert(1, "X");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "X", "B", "C"}));
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"X", "B", "C"}));
    list.Clear();
    // Insert runs the add hook just as Add does. RemoveAt(0) logs "-A", which leaves X, B, C;
    // Clear then takes them from the back: C, B, X.
    EXPECT_EQ(list.log, (std::vector<std::string>{"+A", "+B", "+C", "+X", "-A", "-C", "-B", "-X"}));
    EXPECT_EQ(list.inPlace, std::vector<bool>(4, true));
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListTest, RemoveTakesOnlyTheFirstEqualElement)
{
    RecordingList list;
    for (const char* s : {"A", "B", "A"})
        list.Add(s);
    // Drops the three "+" entries, so that what follows shows only removals.
    list.log.clear();

    list.Remove("Z");
    EXPECT_TRUE(list.log.empty());
    list.Remove("A");
    // The leading "A" went and the one after "B" stayed; taking the last match would have left A,
    // B.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(list.log, (std::vector<std::string>{"-A"}));
    EXPECT_TRUE(list.Contains("A"));
    EXPECT_FALSE(list.Contains("Z"));
}

TEST(ListTest, CopyKeepsOrderWithoutRunningTheAddHook)
{
    RecordingList list;
    list.Add("A");
    list.Add("B");
    RecordingList copy(list);
    EXPECT_EQ(Items(copy), Items(list));
    EXPECT_EQ(copy.log, list.log); // the log was copied, nothing was added to it
    // Only the List part is copied here, so the elements must come across without the help of the
    // derived class.
    List<std::string> plain = list;
    EXPECT_EQ(Items(plain), (std::vector<std::string>{"A", "B"}));
}

TEST(ListTest, AddHookCanChangeTheStoredElement)
{
    struct Doubling : List<int>
    {
        void OnAdd(int& v) override { v *= 2; }
    } list;
    // Add hands back the element as stored after the hook: 21 doubled is 42, not the value passed
    // in.
    EXPECT_EQ(list.Add(21), 42);
    EXPECT_EQ(list.At(0), 42);
}

TEST(ListTest, IndexOutsideTheListIsRefused)
{
    List<int> list;
    list.Add(1);
    EXPECT_THROW(list.At(1), std::out_of_range);
    EXPECT_THROW(list.At(-1), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
    // With one element, index 2 lies beyond even the position just after the last one.
    EXPECT_THROW(list.Insert(2, 0), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
}

// Counts live instances and the order of destruction.
struct Tracked
{
    explicit Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    // Being virtual, it also makes the type polymorphic, which the dynamic_cast in gc::DynamicCast
    // needs.
    virtual ~Tracked() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};
struct Derived : Tracked
{
    using Tracked::Tracked;
};
// A sibling of Derived, used for a cast that has to fail although both share the base.
struct Other : Tracked
{
    using Tracked::Tracked;
};

TEST(GcTest, LastOwnerDeletesThePointee)
{
    // Declared ahead of the gcs, so it is destroyed after them: the destructors of the tracked
    // objects still write to it.
    std::vector<int> deleted;
    {
        gc<Tracked> first(new Tracked(&deleted, 1));
        EXPECT_EQ(first.UseCount(), 1);
        {
            gc<Tracked> second = first;
            EXPECT_EQ(first.UseCount(), 2);
        }
        EXPECT_TRUE(deleted.empty());
        EXPECT_EQ(first.UseCount(), 1);
    }
    EXPECT_EQ(deleted, std::vector<int>{1});
}

TEST(GcTest, NullAndWeakNeverCountOrDelete)
{
    gc<Tracked> null(nullptr);
    EXPECT_EQ(null.UseCount(), 0);
    gc<Tracked> copy = null;
    // A null gc has no count block, so Release finds nothing to lower.
    copy.Release();
    EXPECT_TRUE(copy == nullptr);

    std::vector<int> deleted;
    // Lives on the stack, so no gc may delete it. An entry in the log while it is still in scope
    // would show that a weak copy had done so.
    Tracked object(&deleted, 7);
    {
        gc<Tracked> weak = gc<Tracked>::Weak(&object);
        for (int i = 0; i < 3; ++i)
        {
            gc<Tracked> again = weak;
            EXPECT_EQ(again.Get(), &object);
            // Copying a weak gc copies its null count pointer, so the copies are as weak as the
            // first.
            EXPECT_EQ(again.UseCount(), 0);
        }
    }
    EXPECT_TRUE(deleted.empty());
}

TEST(GcTest, AssignmentDeletesTheOldObjectFirstAndIsSafeOnItself)
{
    std::vector<int> deleted;
    gc<Tracked> a(new Tracked(&deleted, 1));
    gc<Tracked> b(new Tracked(&deleted, 2));
    // a was the sole owner of object 1, so the assignment deletes it at once, while object 2 goes
    // from one owner to two.
    a = b;
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_EQ(b.UseCount(), 2);
    // The count goes 2, 3, 2: the assignment adds the new share before it releases the old one, so
    // it never reaches zero on the way.
    a = a;
    EXPECT_EQ(a.UseCount(), 2);
    EXPECT_EQ(a->id, 2);
    a.Release();
    // The first Release left a null, so this one must not take a second share from b's object.
    a.Release();
    EXPECT_EQ(b.UseCount(), 1);
    EXPECT_EQ(deleted, std::vector<int>{1});
}

// A move hands the share over, so the count stays and the source is left null; sorting a list
// of them moves them about and keeps every object alive.
TEST(GcTest, AMoveHandsTheShareOverAndSortingKeepsEveryObject)
{
    std::vector<int> deleted;
    gc<Tracked> a(new Tracked(&deleted, 1));
    gc<Tracked> b(std::move(a));
    EXPECT_TRUE(a == nullptr);
    EXPECT_EQ(b.UseCount(), 1);
    gc<Tracked> c(new Tracked(&deleted, 2));
    // Object 2 loses its only owner and is deleted; object 1 changes hands with its count still 1.
    c = std::move(b);
    EXPECT_EQ(deleted, std::vector<int>{2});
    EXPECT_TRUE(b == nullptr);
    // The reference makes this a move of c into itself, which the move assignment detects by
    // address and leaves alone.
    gc<Tracked>& same = c;
    c = std::move(same);
    EXPECT_EQ(c.UseCount(), 1);
    EXPECT_EQ(c->id, 1);

    std::vector<gc<Tracked*>> list;
    // Ids run from 120 down to 101, the reverse of the sorted order, so the sort has to move
    // elements. Afterwards index i holds id 101 + i.
    for (int id = 20; id > 0; --id)
        list.emplace_back(new Tracked(&deleted, 100 + id));
    std::sort(list.begin(), list.end(), [](const gc<Tracked*>& x, const gc<Tracked*>& y) { return x->id < y->id; });
    EXPECT_EQ(deleted, std::vector<int>{2});
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i]->id, 101 + static_cast<int>(i));
        EXPECT_EQ(list[i].UseCount(), 1);
    }
}

TEST(GcTest, DynamicCastSharesTheCountOnlyOnSuccess)
{
    std::vector<int> deleted;
    // The temporary gc<Derived> shares its count with base and is gone at the end of the
    // statement, which brings the count back from 2 to 1.
    gc<Tracked> base = gc<Derived>(new Derived(&deleted, 3));
    EXPECT_EQ(base.UseCount(), 1);

    gc<Other> wrong = gc<Other>::DynamicCast(base);
    EXPECT_TRUE(wrong == nullptr);
    EXPECT_EQ(base.UseCount(), 1);

    gc<Derived> right = gc<Derived>::DynamicCast(base);
    // Compares the raw pointers across the two gc types; the derived pointer converts to the base
    // for the comparison.
    EXPECT_TRUE(right == base);
    EXPECT_EQ(base.UseCount(), 2);
    // Leaves the cast result as the only owner, so the object must outlive the gc it was cast
    // from.
    base.Release();
    EXPECT_TRUE(deleted.empty());
    right.Release();
    EXPECT_EQ(deleted, std::vector<int>{3});
}

TEST(GcTest, PointerSpellingSharesTheSameCount)
{
    std::vector<int> deleted;
    gc<Tracked*> spelled(new Tracked(&deleted, 4));
    gc<Tracked> plain = spelled;
    gc<Tracked*> back = plain;
    // The three gcs were converted from one another across both spellings; a conversion that made
    // its own count block would show less than 3 here and delete the object twice.
    EXPECT_EQ(plain.UseCount(), 3);
    List<gc<Tracked*>> list;
    list.Add(back);
    // Equality of gcs is equality of pointers, so a different gc to the same object is found.
    EXPECT_TRUE(list.Contains(spelled));
    // The list's copy was the fourth share. Once it, spelled and back are gone, plain alone keeps
    // the object alive.
    list.Clear();
    spelled.Release();
    back.Release();
    EXPECT_TRUE(deleted.empty());
    plain.Release();
    EXPECT_EQ(deleted, std::vector<int>{4});

    // Up-casts work from either spelling.
    gc<Tracked> base = gc<Derived*>(new Derived(&deleted, 5));
    gc<Tracked*> spelledBase = gc<Derived>(new Derived(&deleted, 6));
    EXPECT_EQ(base.UseCount(), 1);
    EXPECT_EQ(spelledBase.UseCount(), 1);
}

// Only declared here: the holder below is let go where the class is still incomplete.
class Opaque;
// Its implicit destructor is needed by LetGo while Opaque is still incomplete. That works because
// gc's Release calls the deletion stored in the count block and does not delete a T itself.
struct OpaqueHolder
{
    gc<Opaque> object;
};
int LetGo(OpaqueHolder holder)
{
    // The holder came by value, so its copy is a second owner beside the caller's: 2.
    int owners = holder.object.UseCount();
    holder.object.Release();
    return owners;
}

class Opaque
{
public:
    explicit Opaque(int* deletions) : deletions(deletions) {}
    ~Opaque() { ++*deletions; }
    int* deletions;
};

TEST(GcTest, AClassOnlyDeclaredWhereItIsLetGoIsStillDeleted)
{
    int deletions = 0;
    OpaqueHolder holder{gc<Opaque>(new Opaque(&deletions))};
    EXPECT_EQ(LetGo(holder), 2);
    // LetGo released only its own copy's share, so the caller's holder still keeps the object.
    EXPECT_EQ(deletions, 0);
    holder.object.Release();
    EXPECT_EQ(deletions, 1);
}

// A base whose destructor is not virtual: deleting the object through it would leave the derived
// part (and its log entry) out.
struct PlainBase
{
    int id = 0;
};
struct LoggedPart : PlainBase
{
    explicit LoggedPart(std::vector<int>* log) : log(log) {}
    ~LoggedPart() { log->push_back(8); }
    std::vector<int>* log;
};

TEST(GcTest, TheLastOwnerDeletesTheObjectAsItWasMade)
{
    std::vector<int> deleted;
    gc<LoggedPart> made(new LoggedPart(&deleted));
    // The conversion copies the pointer to the count block, which still holds the deletion for
    // LoggedPart.
    gc<PlainBase> base = made;
    made.Release();
    EXPECT_TRUE(deleted.empty());
    // The last share is a gc<PlainBase>, yet the 8 below shows that the LoggedPart destructor ran.
    base.Release();
    EXPECT_EQ(deleted, std::vector<int>{8});
}

TEST(FindOrThrowTest, OnlyTheExactKeyIsFound)
{
    // One key is the beginning of the other, so a lookup that matched only a prefix could return
    // the wrong entry.
    std::map<String, int> table{{u"cow", 1}, {u"cowbell", 2}};
    EXPECT_EQ(FindOrThrow(table, u"cow"), 1);
    // The result is a reference into the map, so assigning to it changes the stored value.
    FindOrThrow(table, u"cowbell") = 5;
    EXPECT_EQ(table.at(u"cowbell"), 5);
    // Near misses: a changed last letter, a shortened key, a key with one letter more, and the
    // empty text.
    for (const String& missing : {String(u"cox"), String(u"co"), String(u"cowbells"), String()})
    {
        try
        {
            FindOrThrow(table, missing);
            ADD_FAILURE() << "no failure for a missing key";
        }
        catch (int code)
        {
            EXPECT_EQ(code, 0);
        }
    }
    // The failed lookups must not add entries, as the map's operator[] would.
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
