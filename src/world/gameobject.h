#pragma once
// Everything that exists in the arena is a TGameObject. This header holds the
// base class, the object kind codes, the object lists the running game keeps,
// the per-game graphics cache and the collision queries.
#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/scaling.h"  // TVector

namespace zf {

class TLGraphic;
class TBullet;
class TPopup;

// Object kind codes; the same numbers are the record types of the game protocol.
enum : int32_t {
    okFragFloatie = 0,
    okDoodad = 1,
    okTeleport = 2,
    okPopup = 100,
    okWeaponPopup = 101,
    okShieldPopup = 102,
    okEffect = 150,
    okBeam = 151,
    okBullet = 254,
    okPlayer = 255,
};

// The marker of an object without a collision box.
constexpr int16_t kNoBox = -1;

class TGameObject {
public:
    TGameObject();
    virtual ~TGameObject();
    TGameObject(const TGameObject&) = delete;
    TGameObject& operator=(const TGameObject&) = delete;

    SDL_Rect PrevRect{};  // collision box before the last move (bullets)
    SDL_Rect Rect{};      // where the sprite is drawn
    SDL_Rect HitRect{};   // collision box; X = kNoBox: no box
    float Speed = 0.0f;
    TVector Velocity{};
    TVector Position{};
    uint16_t Id = 0;
    float PushSpeed = 0.0f;
    bool Solid = true;
    bool Dirty = false;
    int32_t Kind = okFragFloatie;

    // Re-derives dependent state after a network record overwrote the fields.
    virtual void AfterNetUpdate();
    // One authoritative world step (local game and host).
    virtual void Update();
    // One world step on a network client.
    virtual void UpdateClient();
    virtual void Draw() = 0;
    // Reaction to a moving player (byBullet false) or a bullet crossing it.
    virtual void Collide(TGameObject* other, bool byBullet);
};

// Result of RectOverlap and FindCollision.
struct TCollision {
    TGameObject* Hit = nullptr;
    TVector Push{};
};

// An ordered list of game objects that either owns them or only refers to
// them, fixed at creation.
class TGameObjectList {
public:
    explicit TGameObjectList(bool ownsObjects);
    virtual ~TGameObjectList();
    TGameObjectList(const TGameObjectList&) = delete;
    TGameObjectList& operator=(const TGameObjectList&) = delete;

    bool OwnsObjects() const { return owns_; }
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(TGameObject* obj);
    void Insert(int index, TGameObject* obj);
    // Takes the object out (freeing it in an owning list); returns the position
    // it had, -1 when absent.
    int Remove(TGameObject* obj);
    // Takes the object out without freeing it, whatever the list kind.
    int Extract(TGameObject* obj);
    int IndexOf(const TGameObject* obj) const;
    bool Contains(const TGameObject* obj) const { return IndexOf(obj) >= 0; }
    TGameObject* Items(int index) const;
    void Delete(int index);
    void Clear();
    void Sort(int (*compare)(const TGameObject*, const TGameObject*));

private:
    std::vector<TGameObject*> items_;
    bool owns_;
};

// The same list for one object class.
template <class T>
class TTypedObjectList : public TGameObjectList {
public:
    explicit TTypedObjectList(bool ownsObjects) : TGameObjectList(ownsObjects) {}
    int Add(T* obj) { return TGameObjectList::Add(obj); }
    int Remove(T* obj) { return TGameObjectList::Remove(obj); }
    int IndexOf(const T* obj) const { return TGameObjectList::IndexOf(obj); }
    T* Items(int index) const { return static_cast<T*>(TGameObjectList::Items(index)); }
};

// The objects of one list by their id, each id's in the order they joined,
// so that the first object with an id is found without a walk of the list.
// An object is filed under the id it has when it joins and must keep it.
class TIdIndex {
public:
    void Add(TGameObject* obj);
    void Remove(TGameObject* obj);
    // The earliest joined object with the id still filed; null when none.
    TGameObject* First(uint16_t id) const;

private:
    std::unordered_map<uint16_t, std::vector<TGameObject*>> byId_;
};

using TBulletList = TTypedObjectList<TBullet>;
using TPopupList = TTypedObjectList<TPopup>;

// The named graphics cache of one running game; owns its graphics.
class TRepository {
public:
    TRepository() = default;
    ~TRepository();
    TRepository(const TRepository&) = delete;
    TRepository& operator=(const TRepository&) = delete;

    // Appends the pair and returns its position; -1 for an empty name or no graphic.
    int Add(const std::string& name, TLGraphic* graphic);
    // Exact, case-sensitive match; -1 when absent.
    int IndexOf(const std::string& name) const;
    TLGraphic* Items(int index) const;
    int Count() const { return static_cast<int>(names_.size()); }

private:
    std::vector<std::string> names_;
    std::vector<TLGraphic*> graphics_;
};

// Drawing order: objects lower on the screen compare greater.
int CompareByBottom(const TGameObject* a, const TGameObject* b);
bool IsPlayer(const TGameObject* obj);
bool IsBullet(const TGameObject* obj);

// Overlap of two boxes, edges included.
bool BoxesOverlap(const SDL_Rect& a, const SDL_Rect& b);
// True when the object has a collision box (X is not the kNoBox marker).
bool HasBox(const TGameObject* obj);

// Overlap test with the side-step push for the mover (box a) against box b.
TCollision RectOverlap(const TGameObject* mover, const TVector& velocity, const SDL_Rect& a,
                       const SDL_Rect& b);
// Whether the move from box `from` to box `to` (same size) crosses `target`.
// A straight move tests the whole swept box between the two positions.
bool SegmentHitsBox(const TGameObject* mover, const SDL_Rect& from, const SDL_Rect& to,
                    const SDL_Rect& target);
// The first object of the back layer, else of the middle layer, whose box
// overlaps the box of obj (solid or not).
TCollision FindCollision(const TGameObject* obj);
// The first *solid* overlapping object, back layer first, else null; and every
// non-solid overlapping object in `touched` (when given), in layer order.
TCollision FindBlocking(const TGameObject* obj, std::vector<TGameObject*>* touched);
// Every solid object of the back and middle layers whose box overlaps the box of obj.
std::vector<TGameObject*> SolidsUnder(const TGameObject* obj);
// Every object of the back and middle layers the bullet's last move touched,
// nearest first, in a new referring list that the caller frees.
TGameObjectList* CollisionsOf(const TBullet* bullet, bool beam);

}  // namespace zf
