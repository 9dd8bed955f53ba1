// The resource globals, their binding tables and the two bindings.
#include "game/resources/ResourceBinding.h"

#include "framework/resources/ResourceManager.h"
#include "graphics/images/SharedImage.h"

#include <array>
#include <string>

#define HM_FONT(group, id) Vesk::Font* id = nullptr;
#define HM_IMAGE(group, id) Vesk::Image* id = nullptr;
#define HM_PARTICLE_IMAGE(group, id)
#define HM_SOUND(group, id) int id = 0;
#include "game/resources/ResourceIds.inc"
#undef HM_FONT
#undef HM_IMAGE
#undef HM_PARTICLE_IMAGE
#undef HM_SOUND

namespace
{

// Both groups in one table, "Intro" first; each group's run is in binding order.
constexpr ResourceBinding kBindings[] = {
#define HM_FONT(group, id) {#id, ResourceGroup::group, ResourceKind::Font, &id, nullptr, nullptr},
#define HM_IMAGE(group, id) {#id, ResourceGroup::group, ResourceKind::Image, nullptr, &id, nullptr},
#define HM_PARTICLE_IMAGE(group, id) HM_IMAGE(group, id)
#define HM_SOUND(group, id) {#id, ResourceGroup::group, ResourceKind::Sound, nullptr, nullptr, &id},
#include "game/resources/ResourceIds.inc"
#undef HM_FONT
#undef HM_IMAGE
#undef HM_PARTICLE_IMAGE
#undef HM_SOUND
};

static_assert(std::size(kBindings) == kIntroResourceCount + kGameResourceCount);

bool Bind(Vesk::ResourceManager* manager, ResourceGroup group)
{
    if (manager == nullptr)
        return false;
    try
    {
        for (const ResourceBinding& entry : GetResourceBindings(group))
        {
            const std::string id = entry.id;
            switch (entry.kind)
            {
            case ResourceKind::Font:
                *entry.font = manager->GetFontThrow(id);
                break;
            case ResourceKind::Image: {
                // The handle's copy raised the shared entry's count; letting it go lowers it
                // again, so the global holds no count and the binding leaves every count as it
                // found it.
                Vesk::SharedImageHandle handle = manager->GetImageThrow(id);
                *entry.image = handle.GetImage();
                break;
            }
            case ResourceKind::Sound:
                *entry.sound = manager->GetSoundThrow(id);
                break;
            }
        }
    }
    catch (const Vesk::ResourceManagerException&)
    {
        return false;
    }
    return true;
}

} // namespace

std::span<const ResourceBinding> GetResourceBindings(ResourceGroup group)
{
    if (group == ResourceGroup::Intro)
        return std::span<const ResourceBinding>(kBindings, kIntroResourceCount);
    return std::span<const ResourceBinding>(kBindings + kIntroResourceCount, kGameResourceCount);
}

bool BindIntroResources(Vesk::ResourceManager* manager)
{
    return Bind(manager, ResourceGroup::Intro);
}

bool BindGameResources(Vesk::ResourceManager* manager)
{
    return Bind(manager, ResourceGroup::Game);
}
