// ActionList: a short idle script of behaviour keys that an animal plays one after another
// (for example "turn", "eat", then "turn" backwards). It loops for ever; its animal watches
// the completed passes and drops it after the first.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"

class Animal;

class ActionList
{
public:
    struct Item
    {
        Item() = default;
        Item(const String& itemKey, bool itemReverse) : key(itemKey), reverse(itemReverse) {}

        String key;
        // Completed loops of the key's animation after which the item ends.
        int repeat = 1;
        // Played backwards from its last frame.
        bool reverse = false;
    };

    // Not owned: the animal owns its lists.
    explicit ActionList(Animal* owner);

    // The owner plays the current item (a reversed one from its last frame, backwards).
    void StartItem();
    // Once per update while the list plays: starts the first item, or the next once the
    // current one has run its loops (after the last, the first again with one more pass).
    void Update();
    // Whether the owner has every item's key in its present facing; an empty list can play.
    bool CanPlay() const;

    int index = -1;
    Animal* owner;
    int passes = 0;
    List<Item> items;
};
