// The girl's construction: her walk graph and rest points, the six views with their carrying
// variants, the work, idle and special animations, her particle systems and perspective scale.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"

namespace
{

// She starts on the homestead, below the junctions, which is why the constructor leaves OnGraph
// false.
constexpr float kStartX = 400.0f;
constexpr float kStartY = 400.0f;

// Screen y to scale: she is half her size at the top of the homestead.
constexpr float kScaleTopY = 120.0f;
// With the linear gradient the scale halfway between the two keys, at y 187.5, is 0.75.
constexpr float kScaleTop = 0.5f;
constexpr float kScaleBottomY = 255.0f;
constexpr float kScaleBottom = 1.0f;

// The junctions of the paths that lead down from the building row to the homestead.
constexpr FPoint kJunctions[] = {{246.0, 260.0}, {327.0, 220.0}, {421.0, 213.0}, {522.0, 236.0}};
// On the water levels the mill's way down to the homestead is the water: it is reached only
// through the bakery's place.
constexpr int kWaterBackground = 3;

// The positions in this table matter: the walking code names rest points by index, so zone 2 means
// entries 2 and 3, (234, 391) and (284, 399). Inserting or reordering a point sends her to the
// wrong enclosure unless the zone table changes too.
constexpr FPoint kRestPointTable[kGirlRestPoints] = {{214.0, 305.0}, {222.0, 336.0}, {234.0, 391.0},
                                                     {284.0, 399.0}, {386.0, 429.0}, {571.0, 369.0},
                                                     {514.0, 408.0}};

// One view's animation names and offsets: body, empty left, empty right, left bucket, right
// bucket, left pumpkin, right pumpkin.
struct ViewArt
{
    const char16_t* name;
    // The offset is handed to the Animation's constructor, so each picture carries its own place
    // relative to her.
    float x;
    float y;
};
constexpr int kViewArts = 7;
// The row is the index into Views and the column has a fixed meaning in LoadAnimations, so neither
// order can change alone. A view without its own art for a pose must still fill the column, as the
// left view does by repeating a name.
constexpr ViewArt kViewTable[kGirlViews][kViewArts] = {
    // The left view has no right-hand carrying art: it shows the left hand's.
    {{u"Girl\\LEFT\\Body_Left", 0, 0},
     {u"Girl\\LEFT\\Lefthand_Left", 8, 38},
     {u"Girl\\LEFT\\Righthand_Left", 9, 37},
     {u"Girl\\LEFT\\LefthandBucket_Left", 24, 38},
     {u"Girl\\LEFT\\LefthandBucket_Left", 24, 38},
     {u"Girl\\LEFT\\LefthandPumpkin_Left", 25, 39},
     {u"Girl\\LEFT\\LefthandPumpkin_Left", 25, 39}},
    {{u"Girl\\FRONTLEFT\\Body_Frontleft", 0, 0},
     {u"Girl\\FRONTLEFT\\Lefthand_Frontleft", 16, 36},
     {u"Girl\\FRONTLEFT\\Righthand_Frontleft", 9, 39},
     {u"Girl\\FRONTLEFT\\LefthandBucket_Frontleft", 28, 36},
     {u"Girl\\FRONTLEFT\\RighthandBucket_Frontleft", 14, 38},
     {u"Girl\\FRONTLEFT\\LefthandPumpkin_Frontleft", 26, 35},
     {u"Girl\\FRONTLEFT\\RighthandPumpkin_Frontleft", 7, 33}},
    {{u"Girl\\FRONT\\Body_Front", 0, 0},
     {u"Girl\\FRONT\\Lefthand_Front", 15, 35},
     {u"Girl\\FRONT\\Righthand_Front", -4, 35},
     {u"Girl\\FRONT\\LefthandBucket_Front", 15, 37},
     {u"Girl\\FRONT\\RighthandBucket_Front", -6, 36},
     {u"Girl\\FRONT\\LefthandPumpkin_Front", 14, 36},
     {u"Girl\\FRONT\\RighthandPumpkin_Front", -16, 33}},
    {{u"Girl\\BACKLEFT\\Body_Backleft", 0, 0},
     {u"Girl\\BACKLEFT\\Lefthand_Backleft", 8, 35},
     {u"Girl\\BACKLEFT\\Righthand_Backleft", 15, 35},
     {u"Girl\\BACKLEFT\\LefthandBucket_Backleft", 14, 32},
     {u"Girl\\BACKLEFT\\RighthandBucket_Backleft", 30, 33},
     {u"Girl\\BACKLEFT\\LefthandPumpkin_Backleft", 6, 36},
     {u"Girl\\BACKLEFT\\RighthandPumpkin_Backleft", 27, 33}},
    {{u"Girl\\BACK\\Body_Back", 0, 0},
     {u"Girl\\BACK\\Lefthand_Back", -4, 37},
     {u"Girl\\BACK\\Righthand_Back", 16, 37},
     {u"Girl\\BACK\\LefthandBucket_Back", -6, 38},
     {u"Girl\\BACK\\RighthandBucket_Back", 15, 37},
     {u"Girl\\BACK\\LefthandPumpkin_Back", -16, 38},
     {u"Girl\\BACK\\RighthandPumpkin_Back", 15, 38}},
    {{u"Girl\\body_idle", 0, 0},
     {u"Girl\\FRONT_STAND\\Lefthand_FrontStand", 18, 38},
     {u"Girl\\FRONT_STAND\\Righthand_FrontStand", 0, 38},
     {u"Girl\\FRONT_STAND\\LefthandBucket_FrontStand", 21, 38},
     {u"Girl\\FRONT_STAND\\RighthandBucket_FrontStand", -2, 35},
     {u"Girl\\FRONT_STAND\\LefthandPumpkin_FrontStand", 21, 38},
     {u"Girl\\FRONT_STAND\\RighthandPumpkin_FrontStand", -12, 37}},
};

// Entry i becomes Work[i], so the order has to match the indices by which the work animations are
// picked.
constexpr ViewArt kWorkTable[kGirlWorkAnimations] = {
    {u"Girl\\left_hoe", -20, 10},         {u"Girl\\right_hoe", 10, 5},
    {u"Girl\\LeftFront_Spray", -10, 5},   {u"Girl\\RightFront_Spray", 10, 5},
    {u"Girl\\Left_flow", -10, 0},         {u"Girl\\Frontleft_flow", -5, 5},
    {u"Girl\\Front_flow", 0, 10},         {u"Girl\\Water_Frontleft_flow", 0, 0},
    {u"Girl\\Water_Front_flow", 0, 0},    {u"Girl\\scissorsfront", 0, 0},
    {u"Girl\\scissors_handfront", 0, 40}, {u"Girl\\Razor", 0, 0},
    {u"Girl\\Razor_Hand", 0, 36},
};

// Indexed by the idle constants, with the refusal at kIdleNono as the last entry loaded. A new
// idle animation has to go in before it, with the constants moved to match.
constexpr const char16_t* kIdleTable[] = {
    u"Girl\\body_blink", u"Girl\\body_FootShake",           u"Girl\\body_HeadShake",
    u"Girl\\body_Wink",  u"Girl\\EmptyHands_ShoulderShake", u"Girl\\body_Nono"};
// The shoulder shake's picture is wider on the left.
constexpr float kShoulderShakeX = -4.0f;

constexpr const char* kWhiteWoolFile = "Data\\Particles\\scissors.psi";
constexpr const char* kBrownWoolFile = "Data\\Particles\\brown_scissors.psi";
constexpr const char* kSplashFile = "Data\\Particles\\cockteilsplash.psi";
constexpr const char* kBootsFile = "Data\\Particles\\girl_boots.psi";
constexpr const char* kStandFile = "Data\\Particles\\cockteil_stand.psi";
constexpr const char* kDustFile = "Data\\Particles\\pers_dust.psi";

// The boots among the equipment: they make her walk faster and raise dust.
constexpr const char16_t* kBootsItem = u"VYXQS";

// Gives null for a missing level, so callers test one pointer instead of two.
Game* GameOf(Level* level)
{
    return level != nullptr ? level->game : nullptr;
}

// The game must not be null here, since its registry is read at once; LoadAnimations checks it
// before the first call.
gc<Animation> MakeAnimation(Game* game, const char16_t* name, float x, float y)
{
    return gc<Animation>(new Animation(x, y, GetAnimation(game->animationRegistry, name)));
}

gc<Ruv::ruvParticleSystem> MakeParticles(const char* file)
{
    return gc<Ruv::ruvParticleSystem>(new Ruv::ruvParticleSystem(file, 0.0f));
}

} // namespace

Girl::Girl(Level* owner) : LiveObject(owner, kStartX, kStartY)
{
    // Two units a step at factor 1; a factor of 1.5 gives 3. WalkingSpeedStep works this out again
    // with the drink's bonus added.
    StepBase = 2.0f * WalkSpeedFactor();
    ArriveRadius = Step * 1.5f;
    // Each key pairs a scale with the screen y at which it holds; the scale comes first.
    PerspectiveScale.AddKey(kScaleTop, kScaleTopY, -1);
    PerspectiveScale.AddKey(kScaleBottom, kScaleBottomY, -1);
    PerspectiveScale.mode = kGradientLinear;
    BuildGraph();
    OnGraph = false;
    HasDirections = true;
    TurnsOnMoveTo = true;
    WorkState = kGirlIdle;
    // The views must be filled before SetDirection is called below, as it picks the standing view.
    LoadAnimations();
    // Looked up once, when she is made; the field keeps this answer instead of asking the player's
    // equipment again.
    HasBoots = OwnsItem(kBootsItem);
    IdleTimer = 0.0f;
    LastIdle = -1;
    SetDirection(kDirectionStanding);
    Direction = kDirectionStanding;
    // The cast gives null if the resource is not a memory image, so the shadow may be missing.
    Shadow = dynamic_cast<Vesk::MemoryImage*>(IMAGE_SHADOW_GIRL);
}

Girl::~Girl()
{
    // The sounds she kept playing must not name her once she is gone.
    Game::SoundOwnerGone(this);
}

// Node numbers come from the order of adding: the row takes 0 to 6 and the junctions 7 to 10. The
// edges below and the junction range in the walking code rely on that numbering, so a point added
// to the row shifts the junctions and means changing both.
void Girl::BuildGraph()
{
    const LevelData* data = Owner != nullptr ? Owner->Data.Get() : nullptr;
    bool water = data != nullptr && data->Background == kWaterBackground;
    // The building row where the level's buildings and places stand (the set-up makes them
    // before her): the mill's door, then each building's place and door in turn.
    std::array<FPoint, kBuildingRowPoints> row{};
    // Without a level the row stays at the origin, but its nodes are still added, so the edge
    // numbers keep their meaning.
    if (Owner != nullptr)
        row = Owner->BuildingRowPoints();
    for (const FPoint& p : row)
        Graph.Nodes.Add(p);
    for (const FPoint& p : kJunctions)
        Graph.Nodes.Add(p);

    Graph.Edges.Add(Edge{0, 1});
    // This edge is the mill door's direct way to junction 7. On the water levels it is left out,
    // and the way from 0 to 7 becomes 0, 1, 2, 8, 7.
    if (!water)
        Graph.Edges.Add(Edge{0, 7});
    // Three kinds of link: along the row from 1 to 6, down from 2, 3 and 5 to junctions 8, 9 and
    // 10, and along the junctions from 7 to 10.
    const Edge rest[] = {{1, 2}, {2, 3},  {2, 8}, {3, 4}, {3, 9}, {4, 5},
                         {5, 6}, {5, 10}, {7, 8}, {8, 9}, {9, 10}};
    for (const Edge& e : rest)
        Graph.Edges.Add(e);

    // Rest points are not graph nodes: she reaches them by a plain move once she is off the graph.
    for (const FPoint& p : kRestPointTable)
        RestPoints.Add(p);
    // Minus one means that no rest point or zone is chosen yet. She starts outside the enclosures,
    // so her first job in one leads her past a rest point.
    RestPoint = -1;
    RestZone = -1;
    InsideZone = false;
    // Built last, once the nodes and edges are complete, because the walking code takes its
    // distances and paths from the graph.
    Graph.Build();
}

// Without a game nothing is loaded and the animation and particle fields stay as they were, so
// code that uses them has to allow for null, as PlayNono does.
void Girl::LoadAnimations()
{
    Game* game = GameOf(Owner);
    if (game == nullptr)
        return;
    for (int v = 0; v < kGirlViews; ++v)
    {
        const ViewArt* art = kViewTable[v];
        GirlViewSet& set = Views[v];
        set.Body = MakeAnimation(game, art[0].name, art[0].x, art[0].y);
        set.EmptyLeft = MakeAnimation(game, art[1].name, art[1].x, art[1].y);
        // The current hand is a second handle to the empty-hand animation, not a copy. PointHands
        // later swaps this handle among the three poses, and the originals stay in place.
        set.CurrentLeft = set.EmptyLeft;
        set.EmptyRight = MakeAnimation(game, art[2].name, art[2].x, art[2].y);
        set.CurrentRight = set.EmptyRight;
        set.LeftBucket = MakeAnimation(game, art[3].name, art[3].x, art[3].y);
        set.RightBucket = MakeAnimation(game, art[4].name, art[4].x, art[4].y);
        set.LeftPumpkin = MakeAnimation(game, art[5].name, art[5].x, art[5].y);
        set.RightPumpkin = MakeAnimation(game, art[6].name, art[6].x, art[6].y);
    }
    for (int i = 0; i < kGirlWorkAnimations; ++i)
        Work[i] = MakeAnimation(game, kWorkTable[i].name, kWorkTable[i].x, kWorkTable[i].y);

    WhiteShearParticles = MakeParticles(kWhiteWoolFile);
    // Shearing starts with the white wool's system, shared rather than made twice; the brown one
    // is kept ready beside it.
    ShearParticles = WhiteShearParticles;
    BrownShearParticles = MakeParticles(kBrownWoolFile);

    HandWork = MakeAnimation(game, u"Girl\\handwork", 0, 0);
    StrongBullAnimation = MakeAnimation(game, u"Girl\\GirlStrongBull", 3, 0);
    StrongBullSplash = MakeParticles(kSplashFile);
    PlantLeft = MakeAnimation(game, u"Girl\\PlantLeft", -10, 0);
    PlantRight = MakeAnimation(game, u"Girl\\PlantRight", 10, 0);
    BootsParticles = MakeParticles(kBootsFile);
    StrongBullStand = MakeParticles(kStandFile);
    WalkDust = MakeParticles(kDustFile);

    // The bound is inclusive because kIdleNono is itself an animation, the one PlayNono shows.
    for (int i = 0; i <= kIdleNono; ++i)
    {
        IdleAnimations[i] = MakeAnimation(game, kIdleTable[i], 0, 0);
        // The names table has no offsets, so this one picture is moved after it is made at zero.
        if (i == kIdleShoulderShake)
            IdleAnimations[i]->x = kShoulderShakeX;
    }
}

// A multiplier, so the fallback without a game or player is 1, her plain speed, and not 0, which
// would leave her unable to walk.
float Girl::WalkSpeedFactor() const
{
    Game* game = GameOf(Owner);
    if (game == nullptr || !game->player)
        return 1.0f;
    return game->player->walkSpeedFactor;
}

// Without a player she owns nothing, so a girl made without a game has no boots.
bool Girl::OwnsItem(const char16_t* item) const
{
    Game* game = GameOf(Owner);
    if (game == nullptr || !game->player)
        return false;
    return HasItem(game->player->current, String(item));
}

// Names no owner for the sound, unlike KeepPlaying, so there is nothing to undo for it when she
// goes.
void Girl::PlayOnce(int soundId)
{
    if (Game* game = GameOf(Owner))
        game->PlaySound(soundId);
}

void Girl::KeepPlaying(int soundId)
{
    // She is passed as the sound's owner, which is why the destructor has to report her gone.
    if (Game* game = GameOf(Owner))
        game->PlaySharedSound(soundId, true, this);
}
