// HelpPage: one page of the help screen: a paper style and its items in drawing order. Only the
// page on show holds its file pictures. Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/gc.h"

class Graphics;
class HelpItem;

class HelpPage
{
public:
    HelpPage() = default;
    ~HelpPage();
    HelpPage(const HelpPage&) = delete;
    HelpPage& operator=(const HelpPage&) = delete;

    void LoadImages();
    void UnloadImages();
    // The paper, then every item in list order.
    void Draw(Graphics& g);

    // The large paper, or the small one pieced together from corners and centre pieces.
    bool largePaper = true;
    List<gc<HelpItem*>> items;
};
