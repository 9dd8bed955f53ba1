// GameObject: the base of everything on the play field of a level: captions, trails and every
// live object. It has a dead flag, an update and a drawing, which do nothing here.
//
// Objects never delete each other: an object that is done sets Dead, and the list that holds
// it drops its handle after the update in which it was seen.
#pragma once

class Graphics;

class GameObject
{
public:
    GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    virtual ~GameObject();

    // One fixed update step of 10 ms.
    virtual void Update();
    virtual void Draw(Graphics* g);

    bool Dead = false;
};
