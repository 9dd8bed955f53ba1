/*
 * Steps an animal through a looping script of animation keys: Update polls the loop count of the
 * owner's current animation and moves index on, and StartItem plays the item there.
 */
#include "animals/ActionList.h"

#include "animals/Animal.h"

ActionList::ActionList(Animal* listOwner) : owner(listOwner) {}

void ActionList::StartItem()
{
    const Item& item = items[index];
    if (!owner->PlayAnimation(item.key))
        return;
    if (item.reverse && owner->Current)
    {
        owner->Current->step = -1;
        owner->Current->SetFrame(owner->Current->GetFrameCount() - 1);
    }
}

void ActionList::Update()
{
    if (index < 0)
    {
        if (items.Count() > 0)
        {
            index = 0;
            StartItem();
        }
        return;
    }
    const int loops = Animal::CompletedRuns(owner->Current.Get());
    const int repeat = items[index].repeat;
    // Both signs count, since a reversed item may count below zero: with repeat 1 only 0 keeps
    // waiting, and 1 or -1 moves on.
    if (-repeat < loops && loops < repeat)
        return;
    ++index;
    if (index >= items.Count())
    {
        index = 0;
        ++passes;
    }
    StartItem();
}

bool ActionList::CanPlay() const
{
    for (int i = 0; i < items.Count(); ++i)
        if (!owner->HasAnimation(items[i].key))
            return false;
    return true;
}
