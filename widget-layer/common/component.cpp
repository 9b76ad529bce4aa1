#include "widgets/component.h"

#include <algorithm>

TComponent::TComponent(TComponent *AOwner) : owner_(AOwner)
{
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr) {
        std::erase(owner_->components_, this);
    }
}

void TComponent::DestroyComponents()
{
    // Each component takes itself off the list as it goes.
    while (!components_.empty()) {
        delete components_.back();
    }
}
