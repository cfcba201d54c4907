// What host and clients tell each other while a network game runs, and what
// each side does with what it receives.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "net/mainnet.h"
#include "net/transport.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "world/clock.h"
#include "world/doodad.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"
#include "world/weapon.h"

namespace zf {

namespace {

// The most payload one frame carries.
constexpr size_t kMaxPayload = 65535;

// Cuts a run of whole records into frames that each fit.
void BroadcastRecords(TGameNet& net, const std::string& records, size_t recordSize, uint8_t flag) {
    // The division rounds down to whole records: for 14-byte bullets 65535 / 14 = 4681, so a chunk
    // is 4681 * 14 = 65534 bytes and no record is split between two frames. recordSize must not be
    // 0, and records must hold only records of that one size.
    const size_t chunk = kMaxPayload / recordSize * recordSize;
    for (size_t at = 0; at < records.size(); at += chunk) net.Broadcast(EncodeLength(records.substr(at, chunk), flag));
}

// A host record that would give the client one object more of a kind than
// it keeps ends the game as a malformed frame does.
void CheckRoom(int live, int bound, const char* kind) {
    // Callers check before they create the object, so live is the count without the new one: at
    // live == bound the next object would be one too many.
    if (live >= bound)
        throw std::runtime_error("TMainWindow.UpdateObjects: The host made more than " + std::to_string(bound) + " " +
                                 kind);
}

}  // namespace

// ------------------------------------------------------------------ client

void TGameNet::AppendOut(const std::string& record) {
    // A frame holds at most 65535 bytes: flush before a record would not fit.
    if (OutBuffer.size() + record.size() > kMaxPayload) SendInput(nullptr);
    // The limit is inclusive: 21845 input records of 3 bytes fill exactly 65535 bytes, and the
    // next one flushes them first and then starts the new buffer.
    OutBuffer += record;
}

// Two jobs in one: with a command it only queues the record in OutBuffer, with null it sends all
// that is queued as one frame. AppendOut calls back with null, a branch that never appends, so the
// two cannot recurse further.
void TGameNet::SendInput(std::unique_ptr<TPlayerCommand> command) {
    if (command) {
        AppendOut(InputToStr(MakeInputPacket(*command)));
        return;
    }
    if (OutBuffer.empty()) return;
    const std::string frame = EncodeLength(OutBuffer, 0);
    // Emptied before the frame is handed on, so the same records cannot be framed a second time.
    OutBuffer.clear();
    QueueAndSend(0, frame);
}

// The client stamps a ping with its own tick and queues it; the host echoes it in
// ProcessClientMessage, the client turns the echo into a time in ApplyPingEcho and reports it, and
// the host stores that through ApplyClientPing. The host's own tick here then spreads the stored
// values to the clients as a table.
void TGameNet::PingTick(uint32_t now) {
    if (game_.IsClient()) {
        AppendOut(PingToStr(MakePingPacket(now)));
        return;
    }
    if (!game_.IsHost()) return;
    // A client that has not answered for a while shows the time since its
    // last answer, growing until it answers again.
    for (size_t i = 0; i < SendBuffers.size() && i < ConnectionPlayers.size(); ++i) {
        // The signed result matters because LastReport is taken from GameTicks() and can be later
        // than now: with now 1000 and LastReport 1005 it is -5, which is not overdue, where an
        // unsigned difference would be huge.
        const int32_t since = static_cast<int32_t>(now - SendBuffers[i].LastReport);
        // A negative player number marks a connection without a player. The time is capped before
        // it is narrowed: 70000 ms is shown as 65535 and does not wrap round to 4464.
        if (ConnectionPlayers[i] >= 0 && since > static_cast<int32_t>(PingOverdueMs))
            ApplyClientPing(ConnectionPlayers[i], static_cast<uint16_t>(std::min<int32_t>(since, UINT16_MAX)));
    }
    std::string table;
    // An empty player slot still gets a row, with ping 0; the row's number is the index in
    // Players.
    for (size_t i = 0; i < game_.Players.size(); ++i) {
        const TPlayer* p = game_.Players[i];
        table += PingReportToStr(MakePingReportPacket(static_cast<uint8_t>(i), p ? p->Ping : 0));
    }
    if (!table.empty()) Guarded([&] { Broadcast(EncodeLength(table, 0)); });
}

// Applies the host's records strictly in the order they stand in the payload. When a record
// raises, the ones before it have already taken effect.
void TGameNet::UpdateObjects(const std::string& payload) {
    // A frame of many echoes is answered once, for the latest: one report
    // tells the host all it needs.
    std::string echo;
    size_t p = 0;
    while (p < payload.size()) {
        const uint8_t type = static_cast<uint8_t>(payload[p]);
        const size_t size = HostRecordSize(type);
        // Without a known size there is no way to find where the next record starts, so an unknown
        // type cannot be skipped.
        if (size == 0) throw std::runtime_error("TMainWindow.UpdateObjects: Wrong packet type received");
        if (payload.size() - p < size) break;  // the rest of the frame is dropped
        const std::string record = payload.substr(p, size);
        p += size;
        switch (type) {
            case ptQuit:
                // Only marks the game as ending; the records behind this one are still applied.
                game_.EndGame = true;
                game_.EndMessage = mr17;
                break;
            case ptPlayer: ApplyPlayer(record); break;
            case ptDoodad: ApplyDoodad(record); break;
            case ptPopup:
            case ptWeaponPopup:
            case ptShieldPopup: ApplyPopup(record); break;
            case ptEffect: ApplyEffect(record); break;
            case ptBeam: ApplyBeam(record); break;
            case ptBullet: ApplyBullet(record); break;
            case ptPing: echo = record; break;
            case ptPingReport: ApplyPingReport(record); break;
            default: break;
        }
    }
    if (!echo.empty()) ApplyPingEcho(echo);
}

// The checks all come before the first write, so a refused record leaves the player as it was. The
// old State is compared with the new one to find a death or a respawn, which is why State is
// overwritten only after the sounds and the frag number.
void TGameNet::ApplyPlayer(const std::string& record) {
    TPlayerPacket r;
    if (!ReadRecord(record, 0, r)) return;
    TPlayer* pl = game_.PlayerAt(r.Id);
    if (!pl) return;
    // States below psDying are the living ones. This also decides how WeaponOrSide is read: as a
    // weapon number, which must be in range, or as the death side, which is not checked.
    const bool alive = r.State < psDying;
    if (alive && (r.WeaponOrSide < 1 || r.WeaponOrSide > kWeaponCount)) return;
    TPlayer* killer = game_.PlayerAt(r.Killer);
    // True only on the change from living to dying, so further records of the same death do not
    // repeat the sound or the frag number.
    const bool dies = pl->State < psDying && !alive;
    // The frag number takes its colour from the killer, so a death without a known killer cannot
    // be shown.
    if (dies && !killer) return;
    if (dies) CheckRoom(game_.Floaties->Count(), kClientMaxFloaties, "frag numbers");

    pl->Rect.x = ScaleX(r.X);
    pl->Rect.y = ScaleY(r.Y);
    if (pl->State >= psDying && r.State == psStanding) PlaySpawnSound(pl);
    if (dies) {
        PlayDeathSound(pl);
        game_.AddFragFloatie(pl, r.KillFrags, killer->Color);
    }
    pl->State = r.State;
    pl->Facing = r.Facing;
    pl->AnimFrame = r.AnimFrame;
    pl->Walking = r.Walking != 0;
    if (alive) {
        pl->CurrentWeapon = r.WeaponOrSide;
        // Clips and Fired belong to the weapon named in this record; the player's other weapons
        // keep their counts.
        if (TWeapon* w = pl->WeaponAt(r.WeaponOrSide)) {
            w->Clips = r.Clips;
            w->Fired = r.Fired;
        }
    } else {
        pl->DeathSide = r.WeaponOrSide;
    }
    pl->HoldFrame = r.HoldFrame;
    pl->HoldCount = r.HoldCount;
    pl->Shield = r.Shield;
    pl->AfterNetUpdate();
    const uint8_t number = static_cast<uint8_t>(r.Id);
    if (game_.GamePanel) game_.GamePanel->UpdatePlayer(number);
    if (game_.ScoreBoard) game_.ScoreBoard->SetScore(number, r.Score);
}

// The client creates no doodads here, it only updates those it already has. An unknown Id
// therefore raises, while a bad plane merely skips the record.
void TGameNet::ApplyDoodad(const std::string& record) {
    TDoodadPacket r;
    if (!ReadRecord(record, 0, r)) return;
    TDoodad* d = nullptr;
    for (TDoodad* candidate : game_.Doodads)
        if (candidate && candidate->Id == r.Id) {
            d = candidate;
            break;
        }
    if (!d) throw std::runtime_error("TMainWindow.UpdateObject: Wrong PID for Doodad in packet");
    // A plane that names none of the three layers would take the object out
    // of every layer: such a record is skipped.
    if (r.Plane < -1 || r.Plane > 1) return;
    d->Rect.x = ScaleX(r.X);
    d->Rect.y = ScaleY(r.Y);
    d->Frame = r.Frame;
    d->Solid = r.Solid == 1;
    // The layer is changed only when the plane differs, and SetObjectLayer runs while d->Plane
    // still holds the old value.
    if (r.Plane != d->Plane) {
        game_.SetObjectLayer(d, r.Plane);
        d->Plane = r.Plane;
    }
    d->AfterNetUpdate();
}

void TGameNet::ApplyPopup(const std::string& record) {
    TPopupPacket r;
    if (!ReadRecord(record, 0, r)) return;
    // Removal is handled before the type, weapon and room checks, so it also works when the client
    // already holds its full number of pick-ups.
    if (r.Add != 1) {
        game_.RemovePopup(r.Id);
        return;
    }
    if (r.Type == ptWeaponPopup) {
        if (r.Weapon < 1 || r.Weapon > kWeaponCount) return;
    } else if (r.Type != ptShieldPopup) {
        return;  // a plain pick-up is never made
    }
    CheckRoom(game_.PopupCount(), kClientMaxPopups, "pick-ups");
    // The host's spot, taken as given: the host searched for it.
    const int16_t x = ScaleX(r.X), y = ScaleY(r.Y);
    TPopup* popup = r.Type == ptWeaponPopup ? static_cast<TPopup*>(new TWeaponPopup(r.Weapon, x, y))
                                            : new TShieldPopup(x, y);
    // The object is filed under the host's Id, the same one a later removal record names.
    game_.AddPopup(popup, r.Id);
    popup->AfterNetUpdate();
}

// The last image is FirstImage + FrameCount - 1: first image 3 with 2 frames ends at 4 and is
// accepted, with 3 frames it would end at 5 and the record is skipped.
void TGameNet::ApplyEffect(const std::string& record) {
    TEffectPacket r;
    if (!ReadRecord(record, 0, r)) return;
    // The effect table holds images 1 to 4.
    if (r.FirstImage < 1 || static_cast<int>(r.FirstImage) + r.FrameCount - 1 > 4) return;
    CheckRoom(TEffect::Live(), kClientMaxEffects, "effects");
    TEffect* e = game_.SpawnEffect(r.FirstImage, r.FrameCount, static_cast<uint16_t>(ScaleX(r.X)),
                                   static_cast<uint16_t>(ScaleY(r.Y)), r.Reverse == 1);
    if (e) e->AfterNetUpdate();
}

void TGameNet::ApplyBeam(const std::string& record) {
    TBeamPacket r;
    if (!ReadRecord(record, 0, r)) return;
    if (r.Color > 5 || r.Direction < paLeft || r.Direction > paDown) return;
    CheckRoom(TBeamEffect::Live(), kClientMaxBeams, "beam flashes");
    BeamFromPacket(r);
}

// The owner and weapon checks apply to removals as well as to new bullets. The room check applies
// to new bullets alone, so a removal goes through at the bound.
void TGameNet::ApplyBullet(const std::string& record) {
    TBulletPacket r;
    if (!ReadRecord(record, 0, r)) return;
    TPlayer* owner = game_.PlayerAt(r.Owner);
    if (!owner || r.Weapon < 1 || r.Weapon > kWeaponCount) return;
    if (r.Add == 1) {
        TWeapon* w = owner->WeaponAt(r.Weapon);
        if (!w) return;
        CheckRoom(game_.Bullets->Count(), kClientMaxBullets, "bullets");
        auto* b = new TBullet(w, r.Id);
        // Velocity is scaled per axis just like the position, so the bullet crosses the client's
        // screen in proportion to the host's.
        b->Velocity = {static_cast<float>(ScaleX(r.VelX)), static_cast<float>(ScaleY(r.VelY))};
        b->Owner = owner;
        b->OwnerNumber = r.Owner;
        b->Rect.x = ScaleX(r.X);
        b->Rect.y = ScaleY(r.Y);
        b->AfterNetUpdate();
        PlayShotSound(owner, b->BulletType);
        return;
    }
    // A removal for an Id that is not known here is ignored.
    if (TGameObject* b = game_.BulletIds.First(r.Id)) game_.Bullets->Remove(static_cast<TBullet*>(b));
}

// The echo brings back the client's own tick, so the clocks of the two machines need not agree:
// sent at 1000 and back at 1045 gives 45 ms. The report is queued at once and does not wait in
// OutBuffer.
void TGameNet::ApplyPingEcho(const std::string& record) {
    TPingPacket r;
    if (!ReadRecord(record, 0, r)) return;
    const uint16_t ms = static_cast<uint16_t>(GameTicks() - r.Ticks);
    QueueAndSend(0, EncodeLength(PingReportToStr(MakePingReportPacket(game_.LocalPlayer, ms)), 0));
}

void TGameNet::ApplyPingReport(const std::string& record) {
    TPingReportPacket r;
    if (!ReadRecord(record, 0, r)) return;
    if (r.Player >= game_.PlayerCount || !game_.ScoreBoard) return;
    game_.ScoreBoard->SetPing(r.Player, r.Ms);
}

// -------------------------------------------------------------------- host

int TGameNet::ProcessClientMessage(const std::string& payload, TLSocket* socket) {
    // The player number comes from the connection, not from the record. It is -1 for an unknown
    // socket or one without a player, and then inputs and reports are read but not applied.
    const int entry = EntryOf(socket);
    const int own = entry >= 0 ? ConnectionPlayers[static_cast<size_t>(entry)] : -1;
    int count = 0;
    // A frame of many pings is answered with one echo of the latest, and of
    // many reports only the latest counts: after the loop.
    bool pinged = false, reported = false;
    TPingPacket ping;
    uint16_t reportedMs = 0;
    size_t p = 0;
    // p moves on only after a record was found to lie whole inside the payload, so it never passes
    // the end and the unsigned subtraction cannot wrap. A single byte left over is ignored.
    while (payload.size() - p >= 2) {
        const uint8_t type = static_cast<uint8_t>(payload[p]);
        if (type == ptInput) {
            TInputPacket r;
            if (!StrToInput(payload, p + 1, r)) break;
            p += sizeof r;
            // p has already moved past the record, so continuing goes on to the next one and
            // cannot loop on this one.
            if (own < 0 || r.Player != own) continue;  // only the connection's own player
            auto command = std::make_unique<TPlayerCommand>();
            // The command is stamped with the host's own frame counter; the record carries no
            // frame.
            command->Frame = game_.FrameCounter;
            command->Player = r.Player;
            command->Action = r.Action;
            game_.ApplyInput(std::move(command));
            ++count;
        } else if (type == ptPing) {
            TPingPacket r;
            if (!StrToPing(payload, p + 1, r)) break;
            p += sizeof r;
            ping = r;
            pinged = true;
        } else if (type == ptPingReport) {
            TPingReportPacket r;
            if (!StrToPingReport(payload, p + 1, r)) break;
            p += sizeof r;
            if (own < 0 || r.Player != own) continue;
            reportedMs = r.Ms;
            reported = true;
        } else {
            throw std::runtime_error(mr16);
        }
    }
    if (pinged) QueueAndSend(entry, EncodeLength(PingToStr(ping), 0));
    // reported is set only when own is 0 or more, which needs a valid entry, so the index below is
    // in range. The new LastReport also ends the overdue display in PingTick.
    if (reported) {
        // The client answered, whatever it measured.
        SendBuffers[static_cast<size_t>(entry)].LastReport = GameTicks();
        count += ApplyClientPing(own, reportedMs) ? 1 : 0;
    }
    // The number of inputs applied, plus one when the reported ping changed the stored value.
    return count;
}

// Shared by real reports and by PingTick's overdue times. Returns true only when the stored value
// changed; Ping is also what the table in PingTick is built from.
bool TGameNet::ApplyClientPing(int player, uint16_t ms) {
    TPlayer* pl = game_.PlayerAt(player);
    if (!pl || pl->Ping == ms) return false;  // the same value changes nothing
    pl->Ping = ms;
    if (game_.ScoreBoard) game_.ScoreBoard->SetPing(static_cast<uint8_t>(player), ms);
    return true;
}

// The first call sends everything, later ones only what changed. Clearing FullStateSent would make
// the next call send everything again.
void TGameNet::SyncClients() {
    if (!game_.IsHost()) return;
    Guarded([&] {
        if (!FullStateSent)
            SendFullState();
        else
            SendChanges();
    });
}

void TGameNet::SendFullState() {
    std::string s;
    // The order is back, middle, front. ObjectToStr gives an empty string for objects that are not
    // level objects or players, so those add nothing. Dirty flags are not cleared here, so an
    // object that is dirty now goes out again with the next changes.
    for (TGameObjectList* layer : {game_.BackLayer.get(), game_.MiddleLayer.get(), game_.FrontLayer.get()})
        for (int i = 0; i < layer->Count(); ++i) s += ObjectToStr(layer->Items(i));
    Broadcast(EncodeLength(s, 1));
    // Set after the broadcast: if building or sending the frame raises, the flag stays false.
    FullStateSent = true;
}

// Dirty is the whole record of what clients still have to be told: code that changes a player or
// doodad must set it, and it is cleared as the object's record is added. Several changes between
// two calls become one record with the latest values.
void TGameNet::SendChanges() {
    std::string s;
    for (TPlayer* p : game_.Players)
        if (p && p->Dirty) {
            s += PlayerToStr(p);
            p->Dirty = false;
        }
    for (TDoodad* d : game_.Doodads)
        if (d && d->Dirty && d->Kind == okDoodad) {
            s += DoodadToStr(d);
            d->Dirty = false;
        }
    if (!s.empty()) Broadcast(EncodeLength(s, 0));
}

void TGameNet::BroadcastHostClosed(uint8_t b) {
    Guarded([&] { Broadcast(EncodeLength(QuitToStr(MakeQuitPacket(b)), 0)); });
}

// Sent at once in a frame of its own: one 9-byte record behind the 3-byte header.
void TGameNet::BroadcastPopup(TPopup* popup, bool added) {
    if (!popup) return;
    Guarded([&] { Broadcast(EncodeLength(PacketToStr(PopupToPacket(popup, added)), 0)); });
}

void TGameNet::BroadcastEffect(TEffect* effect) {
    if (!effect) return;
    Guarded([&] { Broadcast(EncodeLength(PacketToStr(EffectToPacket(effect)), 0)); });
}

void TGameNet::BroadcastBeam(int32_t color, uint8_t direction, const SDL_Rect& from, int16_t toX, int16_t toY) {
    Guarded([&] {
        const TBeamPacket p = MakeBeamPacket(static_cast<uint8_t>(color), direction, from, toX, toY);
        Broadcast(EncodeLength(PacketToStr(p), 0));
    });
}

// New bullets only collect here and reach the clients when FlushBulletBatch runs, so that many
// shots share a frame.
void TGameNet::AddBulletCreated(TBullet* bullet) {
    if (bullet) BulletBatch += PacketToStr(BulletToPacket(bullet, true));
}

void TGameNet::FlushBulletBatch() {
    if (BulletBatch.empty()) return;
    const std::string batch = std::move(BulletBatch);
    // A moved-from string is valid but its content is unspecified; the clear guarantees that the
    // next batch starts empty.
    BulletBatch.clear();
    Guarded([&] { BroadcastRecords(*this, batch, sizeof(TBulletPacket), 0); });
}

// Not batched, unlike creation: a bullet's creation has to be flushed before its removal is sent,
// since a client finds the bullet by its Id.
void TGameNet::BroadcastBulletRemoved(TBullet* bullet) {
    if (!bullet) return;
    Guarded([&] { Broadcast(EncodeLength(PacketToStr(BulletToPacket(bullet, false)), 0)); });
}

}  // namespace zf
