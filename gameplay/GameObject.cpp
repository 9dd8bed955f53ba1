// The empty bodies of the play field's base object.
#include "gameplay/GameObject.h"

GameObject::~GameObject() = default;

void GameObject::Update() {}

void GameObject::Draw(Graphics*) {}
