// ObjectAction: one queued job of a walking character (the girl, the grandfather or the second
// keeper). A click on an object queues one; the character walks to its point and asks the target
// to do it, again and again until the target answers that it is finished.
#pragma once

class LiveObject;

struct ObjectAction
{
    // The point where the character stands to do the job, in screen pixels; a walk-graph node
    // of 0 or more replaces it.
    float x = 0.0f;
    float y = 0.0f;
    // The object whose DoAction is asked on arrival; not owned (the level owns it, and keeps a
    // retired object alive until the next set-up). It may be the character itself.
    LiveObject* target = nullptr;
    // The code handed to the target's DoAction.
    int action = 0;
    // Set in the keepers' own jobs; the girl's operations leave it clear and never read it.
    bool keeper = false;
    // Set when the target is first asked; never cleared.
    bool started = false;
    // The walk-graph node whose point the character walks to, or -1 for the point above.
    int node = -1;
    // 1 when the click that queued the job was picked through a registered click rectangle.
    int marker = 0;
};
