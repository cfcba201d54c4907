/*
 * Holds the base behaviour of world objects, the lists, id index and graphics store that keep
 * them, and the box tests that decide what touches what. FindCollision, FindBlocking and
 * SolidsUnder share one walk over CurrentGame's back layer and then its middle layer, while
 * CollisionsOf makes its own walk for bullets. An object whose HitRect.x is kNoBox is left out of
 * all of these. The lists hold raw pointers and free them only when they were created as owners.
 */
#include "world/gameobject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "media/blitter.h"
#include "shell/config.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/weapon.h"

namespace zf {

// ---------------------------------------------------------------- TGameObject

TGameObject::TGameObject() : PushSpeed(static_cast<float>(ResX) * 2.0f / 1024.0f) {}

TGameObject::~TGameObject() = default;

void TGameObject::AfterNetUpdate() {
    // Position takes over the whole pixels of Rect; any fraction it held is lost.
    Position.X = static_cast<float>(Rect.x);
    Position.Y = static_cast<float>(Rect.y);
}

void TGameObject::Update() {}
void TGameObject::UpdateClient() {}
void TGameObject::Collide(TGameObject*, bool) {}

// ------------------------------------------------------------ TGameObjectList

TGameObjectList::TGameObjectList(bool ownsObjects) : owns_(ownsObjects) {}

TGameObjectList::~TGameObjectList() { Clear(); }

int TGameObjectList::Add(TGameObject* obj) {
    // No check for duplicates. An owning list must hold an object once only, or Clear would free
    // it twice.
    items_.push_back(obj);
    return Count() - 1;
}

void TGameObjectList::Insert(int index, TGameObject* obj) {
    // An index out of range is moved to the nearest end: -3 inserts at the front, anything past
    // Count() appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, obj);
}

// Takes the object out without freeing it, even from an owning list, so ownership passes to the
// caller. Returns its former index, or -1 when it was not there.
int TGameObjectList::Extract(TGameObject* obj) {
    int i = IndexOf(obj);
    if (i >= 0) items_.erase(items_.begin() + i);
    return i;
}

int TGameObjectList::Remove(TGameObject* obj) {
    int i = Extract(obj);
    // An object that is not in the list is not freed.
    if (i >= 0 && owns_) delete obj;
    return i;
}

int TGameObjectList::IndexOf(const TGameObject* obj) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == obj) return static_cast<int>(i);
    return -1;
}

TGameObject* TGameObjectList::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void TGameObjectList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    TGameObject* obj = items_[static_cast<size_t>(index)];
    // The entry goes before the object does, so its destructor no longer finds it here.
    items_.erase(items_.begin() + index);
    if (owns_) delete obj;
}

void TGameObjectList::Clear() {
    // Objects may look at the list while they are freed: take each out first.
    while (!items_.empty()) {
        TGameObject* obj = items_.back();
        items_.pop_back();
        if (owns_) delete obj;
    }
}

void TGameObjectList::Sort(int (*compare)(const TGameObject*, const TGameObject*)) {
    if (items_.size() < 2) return;
    // A stable sort: objects that compare equal keep their relative order from one sort to the
    // next.
    std::stable_sort(items_.begin(), items_.end(),
                     [compare](const TGameObject* a, const TGameObject* b) { return compare(a, b) < 0; });
}

// ------------------------------------------------------------------- TIdIndex

void TIdIndex::Add(TGameObject* obj) { byId_[obj->Id].push_back(obj); }

// Looks the object up by its present Id, so the Id must not change between Add and Remove.
void TIdIndex::Remove(TGameObject* obj) {
    const auto found = byId_.find(obj->Id);
    if (found == byId_.end()) return;
    std::vector<TGameObject*>& filed = found->second;
    const auto at = std::find(filed.begin(), filed.end(), obj);
    if (at != filed.end()) filed.erase(at);
    // An empty entry is dropped at once; First relies on this when it takes front() without a
    // test.
    if (filed.empty()) byId_.erase(found);
}

TGameObject* TIdIndex::First(uint16_t id) const {
    const auto found = byId_.find(id);
    // When several objects share an id, the one filed earliest is returned.
    return found == byId_.end() ? nullptr : found->second.front();
}

// ---------------------------------------------------------------- TRepository

TRepository::~TRepository() {
    // The store owns its graphics and gives them back through Blitter, so Blitter must still exist
    // at this point for them to be freed.
    for (TLGraphic* g : graphics_)
        if (Blitter && g) Blitter->FreeGraphic(g);
    graphics_.clear();
    names_.clear();
}

int TRepository::Add(const std::string& name, TLGraphic* graphic) {
    // Refused before either vector grows, since names_ and graphics_ must stay the same length:
    // one index serves both.
    if (name.empty() || !graphic) return -1;
    names_.push_back(name);
    graphics_.push_back(graphic);
    return static_cast<int>(graphics_.size()) - 1;
}

int TRepository::IndexOf(const std::string& name) const {
    // With a name added twice, the earlier graphic is the one found.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

TLGraphic* TRepository::Items(int index) const {
    if (index < 0 || index >= static_cast<int>(graphics_.size())) return nullptr;
    return graphics_[static_cast<size_t>(index)];
}

// ------------------------------------------------------------------- queries

int CompareByBottom(const TGameObject* a, const TGameObject* b) {
    int ab = a->Rect.y + a->Rect.h;
    int bb = b->Rect.y + b->Rect.h;
    return ab > bb ? 1 : (ab < bb ? -1 : 0);
}

bool IsPlayer(const TGameObject* obj) { return obj && obj->Kind == okPlayer; }
bool IsBullet(const TGameObject* obj) { return obj && obj->Kind == okBullet; }

bool BoxesOverlap(const SDL_Rect& a, const SDL_Rect& b) {
    // Edges count as overlap: a box from 0 to 10 meets one that starts at 10, but not one that
    // starts at 11. Boxes of zero width or height can therefore still hit.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Only x carries the mark for an object without a box. obj must not be null.
bool HasBox(const TGameObject* obj) { return obj->HitRect.x != kNoBox; }

namespace {

// The side-step on one axis: `pos`/`len` of the two boxes on that axis.
float AxisPush(float s, int aPos, int aLen, int bPos, int bLen) {
    // The result moves box a off the end past which the narrower box sticks out. With b from 0 to
    // 30, an a from 25 to 35 gets +s and one from -5 to 5 gets -s, while 10 to 20 lies wholly
    // within and gets 0. When b is the narrower one the signs turn round, because it is still a
    // that moves.
    bool narrowIsA = aLen <= bLen;
    int nPos = narrowIsA ? aPos : bPos, nLen = narrowIsA ? aLen : bLen;
    int wPos = narrowIsA ? bPos : aPos, wLen = narrowIsA ? bLen : aLen;
    if (nPos + nLen > wPos + wLen) return narrowIsA ? s : -s;
    if (nPos < wPos) return narrowIsA ? -s : s;
    return 0.0f;
}

int CentreX(const SDL_Rect& r) { return r.x + r.w / 2; }
int CentreY(const SDL_Rect& r) { return r.y + r.h / 2; }

// Smallest box holding both boxes.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::min<int>(a.x, b.x), y0 = std::min<int>(a.y, b.y);
    int x1 = std::max<int>(a.x + a.w, b.x + b.w), y1 = std::max<int>(a.y + a.h, b.y + b.h);
    SDL_Rect r;
    r.x = static_cast<Sint16>(x0);
    r.y = static_cast<Sint16>(y0);
    r.w = static_cast<Uint16>(x1 - x0);
    r.h = static_cast<Uint16>(y1 - y0);
    return r;
}

}  // namespace

TCollision RectOverlap(const TGameObject* mover, const TVector& velocity, const SDL_Rect& a,
                       const SDL_Rect& b) {
    TCollision c;
    // The mover here only marks that the boxes overlap; FindCollision and FindBlocking put the
    // object that was met in its place.
    if (BoxesOverlap(a, b)) c.Hit = const_cast<TGameObject*>(mover);
    float s = mover ? mover->PushSpeed : 0.0f;
    // The push is at right angles to the motion: moving up or down gives a push in X, moving
    // sideways one in Y. An object at rest gets none.
    c.Push.X = velocity.Y != 0.0f ? AxisPush(s, a.x, a.w, b.x, b.w) : 0.0f;
    c.Push.Y = velocity.X != 0.0f ? AxisPush(s, a.y, a.h, b.y, b.h) : 0.0f;
    return c;
}

bool SegmentHitsBox(const TGameObject*, const SDL_Rect& from, const SDL_Rect& to,
                    const SDL_Rect& target) {
    if (from.x == to.x || from.y == to.y) {
        // A straight move sweeps the whole box between its two positions, so a
        // fast object cannot pass a thin box between two steps.
        return BoxesOverlap(Union(from, to), target);
    }
    // For a slanting move only the line between the two centres is tested, not the full width of
    // the moving box.
    int p1x = CentreX(from), p1y = CentreY(from);
    int p2x = CentreX(to), p2y = CentreY(to);
    SDL_Rect s;
    s.x = static_cast<Sint16>(std::min(p1x, p2x));
    s.y = static_cast<Sint16>(std::min(p1y, p2y));
    s.w = static_cast<Uint16>(std::abs(p2x - p1x));
    s.h = static_cast<Uint16>(std::abs(p2y - p1y));
    // The corner test below treats the line as endless, so targets beyond the ends of the move
    // must be ruled out first.
    if (!BoxesOverlap(target, s)) return false;
    // Can be reached although the corners differ in x: x 10 with width 4 and x 11 with width 2
    // share the centre 12. The slope would then divide by zero.
    if (p1x == p2x) throw std::runtime_error("Straight line detected in CLines code");
    float m = static_cast<float>(p2y - p1y) / static_cast<float>(p2x - p1x);
    const int cx[4] = {target.x, target.x, target.x + target.w, target.x + target.w};
    const int cy[4] = {target.y, target.y + target.h, target.y, target.y + target.h};
    bool first = false;
    for (int i = 0; i < 4; ++i) {
        float fx = static_cast<float>(cx[i] - p1x);
        float fy = static_cast<float>(cy[i] - p1y);
        // The line crosses the target when its corners do not all lie on one side. For a line from
        // 0,0 to 10,10 and a target at 4,2 of 4 by 4, corner 4,2 lies above the line and corner
        // 4,6 below it, so it is a hit.
        bool side = fy >= std::nearbyintf(m * fx);
        if (i == 0)
            first = side;
        else if (side != first)
            return true;
    }
    return false;
}

namespace {

bool Examinable(const TGameObject* other, const TGameObject* obj) {
    return other != obj && HasBox(other);
}

// Hands visit every other object of the back and middle layers whose box
// overlaps obj's, back layer first; visit returns true to stop.
template <class Visit>
void ForEachOverlapping(const TGameObject* obj, Visit visit) {
    // Without a running game nothing is visited, and the queries built on this return empty
    // results.
    if (!CurrentGame) return;
    for (TGameObjectList* layer : {CurrentGame->BackLayer.get(), CurrentGame->MiddleLayer.get()}) {
        for (int i = 0; i < layer->Count(); ++i) {
            TGameObject* other = layer->Items(i);
            if (!Examinable(other, obj) || !BoxesOverlap(other->HitRect, obj->HitRect)) continue;
            // Leaves both loops, so a stop in the back layer also skips the middle layer.
            if (visit(other)) return;
        }
    }
}

}  // namespace

// Reports the first object met, solid or not; one in the back layer wins over one in the middle
// layer.
TCollision FindCollision(const TGameObject* obj) {
    TCollision c;
    ForEachOverlapping(obj, [&](TGameObject* other) {
        c = RectOverlap(obj, obj->Velocity, obj->HitRect, other->HitRect);
        c.Hit = other;
        return true;
    });
    return c;
}

TCollision FindBlocking(const TGameObject* obj, std::vector<TGameObject*>* touched) {
    TCollision c;
    ForEachOverlapping(obj, [&](TGameObject* other) {
        if (other->Solid) {
            // Only the first solid object sets Hit and Push; later ones are passed over.
            if (!c.Hit) {
                c = RectOverlap(obj, obj->Velocity, obj->HitRect, other->HitRect);
                c.Hit = other;
            }
        } else if (touched) {
            touched->push_back(other);
        }
        // Goes on after a solid object has been found, so that touched receives every non-solid
        // one as well. touched is added to, not cleared.
        return false;
    });
    return c;
}

std::vector<TGameObject*> SolidsUnder(const TGameObject* obj) {
    std::vector<TGameObject*> solids;
    ForEachOverlapping(obj, [&](TGameObject* other) {
        if (other->Solid) solids.push_back(other);
        return false;
    });
    return solids;
}

TGameObjectList* CollisionsOf(const TBullet* bullet, bool beam) {
    // The caller must delete the list. It is never null, and as it does not own its objects,
    // deleting it leaves them alive.
    auto* result = new TGameObjectList(false);
    if (!CurrentGame) return result;
    std::vector<TGameObject*> candidates;

    SDL_Rect swept{};
    if (beam) {
        const SDL_Rect& p = bullet->PrevRect;
        const SDL_Rect& h = bullet->HitRect;
        // One axis of the box swept from the last place to this one, cut to 0..limit.
        auto sweep = [](int prev, int prevLen, int now, int nowLen, int limit, int& start, int& len) {
            // From 100 back to 60 with length 10 at both places, start is 60 and len 50, which
            // covers 60 to 110. From 10 to -20, start is -20 and len 40, cut to 0 and 20.
            if (prev < now) {
                start = prev;
                len = now - prev + nowLen;
            } else {
                start = now;
                len = prev - now + prevLen;
            }
            if (start < 0) {
                len += start;
                start = 0;
            }
            if (start + len > limit) len = limit - start;
        };
        int x, w, y, hh;
        sweep(p.x, p.w, h.x, h.w, ArenaWidth(), x, w);
        sweep(p.y, p.h, h.y, h.h, ArenaHeight(), y, hh);
        swept.x = static_cast<Sint16>(x);
        swept.y = static_cast<Sint16>(y);
        // A sweep wholly outside the arena leaves a negative length, which must become 0 before
        // the unsigned cast.
        swept.w = static_cast<Uint16>(std::max(w, 0));
        swept.h = static_cast<Uint16>(std::max(hh, 0));
    }

    auto consider = [&](TGameObjectList* layer, bool skipOwner) {
        for (int i = 0; i < layer->Count(); ++i) {
            TGameObject* o = layer->Items(i);
            if (!HasBox(o)) continue;
            // Keeps a bullet from hitting the one who fired it; this is asked for in the middle
            // layer only.
            if (skipOwner && o == bullet->Owner) continue;
            bool hit = beam ? BoxesOverlap(o->HitRect, swept)
                            : SegmentHitsBox(bullet, bullet->PrevRect, bullet->HitRect, o->HitRect);
            if (hit) candidates.push_back(o);
        }
    };
    consider(CurrentGame->BackLayer.get(), false);
    consider(CurrentGame->MiddleLayer.get(), true);

    // Orders the hits by distance from the bullet's previous place, nearest first, by picking the
    // smallest again and again. Squared distances give the same order without a root: 3 across and
    // 4 down count as 25. On a tie the earlier candidate wins, so the back layer goes before the
    // middle one.
    int cx = CentreX(bullet->PrevRect), cy = CentreY(bullet->PrevRect);
    while (!candidates.empty()) {
        size_t best = 0;
        long bestDist = -1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            long dx = CentreX(candidates[i]->HitRect) - cx;
            long dy = CentreY(candidates[i]->HitRect) - cy;
            long d = dx * dx + dy * dy;
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        result->Add(candidates[best]);
        candidates.erase(candidates.begin() + static_cast<long>(best));
    }
    return result;
}

}  // namespace zf
