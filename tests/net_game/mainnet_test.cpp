// The game packet codec: the byte image of every record, frames, and the
// records made from the game's objects at two screen sizes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "net/mainnet.h"
#include "rig.h"
#include "world/doodad.h"
#include "world/mainwindow.h"
#include "world/player.h"
#include "world/popups.h"
#include "world/scoreboard.h"
#include "world/weapon.h"

namespace zf {
namespace {

using nettest::Bytes;
using nettest::Hex;

// Registered while globals are initialised, so it is in place before any test runs. The framework
// takes ownership of the environment, so nothing here deletes it.
const auto* const rig = ::testing::AddGlobalTestEnvironment(new nettest::RigEnvironment);

// Encodes, decodes into a fresh record and encodes that again. A field the reader forgets keeps
// its default in the second record, so its bytes differ from the first encoding unless the value
// equals that default. The check inside is an EXPECT because an ASSERT cannot be used in a
// function that returns a value.
template <class T>
std::string RoundTrip(const T& packet) {
    const std::string bytes = RecordBytes(packet);
    T back;
    EXPECT_TRUE(ReadRecord(bytes, 0, back));
    return RecordBytes(back);
}

// Multi-byte fields go low byte first, so the distinct digits in the values reveal a swapped or
// shifted field: Id 0x0106 becomes 06 01, X -2 becomes FE FF and Y 300 becomes 2C 01.
TEST(Codec, EveryRecordHasItsByteImageAndReadsBack) {
    TPingPacket ping = MakePingPacket(0x11223344);
    TDoodadPacket doodad;
    doodad.Id = 0x0106;
    doodad.X = -2;
    doodad.Y = 300;
    doodad.Frame = 7;
    doodad.Solid = 1;
    doodad.Plane = -1;
    TPopupPacket popup;
    popup.Type = ptWeaponPopup;
    popup.Id = 65534;
    popup.X = 100;
    popup.Y = 200;
    popup.Weapon = 3;
    popup.Add = 2;
    TEffectPacket effect;
    effect.Id = 9;
    effect.X = 10;
    effect.Y = 20;
    effect.FirstImage = 2;
    effect.FrameCount = 3;
    effect.Reverse = 1;
    TBeamPacket beam;
    beam.Color = 5;
    beam.X = 512;
    beam.Y = 384;
    beam.Direction = 2;
    beam.RectX = 1;
    beam.RectY = 2;
    beam.RectW = 300;
    beam.RectH = 4;
    TBulletPacket bullet;
    bullet.Id = 0x1234;
    bullet.Owner = 4;
    bullet.X = 640;
    bullet.Y = 480;
    bullet.Weapon = 5;
    bullet.Add = 1;
    bullet.VelX = -6;
    bullet.VelY = 0;
    TPlayerPacket player;
    player.Id = 3;
    player.X = 1000;
    player.Y = 700;
    player.State = 5;
    player.Facing = 1;
    player.AnimFrame = 6;
    player.Walking = 1;
    player.WeaponOrSide = 2;
    player.Score = 258;
    player.HoldFrame = 4;
    player.HoldCount = 9;
    player.Clips = 3;
    player.Fired = 17;
    player.Shield = 100;
    player.Killer = 1;
    player.KillFrags = 2;
    TPlayerCommand fire;
    fire.Player = 1;
    fire.Action = paFire + kPressedBit;

    struct Case {
        const char* name;
        std::string bytes, roundTrip, hex;
    };
    // The order matters: the signedness check after the loop picks the level object by its index,
    // 4.
    const Case cases[] = {
        {"input", InputToStr(MakeInputPacket(fire)), RoundTrip(MakeInputPacket(fire)), "00 01 85"},
        {"quit", QuitToStr(MakeQuitPacket(0)), RoundTrip(MakeQuitPacket(0)), "00 00"},
        {"ping", PingToStr(ping), RoundTrip(ping), "C9 44 33 22 11"},
        {"ping report", PingReportToStr(MakePingReportPacket(2, 0x0304)), RoundTrip(MakePingReportPacket(2, 0x0304)),
         "CA 02 04 03"},
        {"level object", PacketToStr(doodad), RoundTrip(doodad), "01 06 01 FE FF 2C 01 07 01 FF"},
        {"pick-up", PacketToStr(popup), RoundTrip(popup), "65 FE FF 64 00 C8 00 03 02"},
        {"effect", PacketToStr(effect), RoundTrip(effect), "96 09 00 0A 00 14 00 02 03 01"},
        {"beam", PacketToStr(beam), RoundTrip(beam), "97 05 00 02 80 01 02 01 00 02 00 2C 01 04 00"},
        {"bullet", PacketToStr(bullet), RoundTrip(bullet), "FE 34 12 04 80 02 E0 01 05 01 FA FF 00 00"},
        {"player", PacketToStr(player), RoundTrip(player),
         "FF 03 00 E8 03 BC 02 05 01 06 01 02 02 01 04 09 03 11 64 01 02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(c.bytes), c.hex);
        // Together with the hex comparison above, this ties the reader to the same layout as the
        // writer. Comparing only the two encodings would miss a mistake made on both sides.
        EXPECT_EQ(c.roundTrip, c.bytes);
        // Every host-to-client record has the size its type byte says.
        if (std::string(c.name) != "input") {
            // Input is left out because it starts with 00, as quit does. The lookup for 00 has to
            // answer quit's 2 bytes, while an input record has 3.
            EXPECT_EQ(HostRecordSize(static_cast<uint8_t>(c.bytes[0])), c.bytes.size());
        }
    }
    TDoodadPacket back;
    // Bytes alone cannot show the sign, since FF would survive the round trip in an unsigned field
    // too. Reading Plane as a number proves that it comes back as -1 and not 255.
    ASSERT_TRUE(ReadRecord(cases[4].bytes, 0, back));
    EXPECT_EQ(+back.Plane, -1);
}

// A frame is a 3-byte header and the payload: the length in two bytes, low byte first, then the
// second argument of EncodeLength. The length counts the payload only, so a 3-byte input record
// gives 03 00 00 and then its own bytes.
TEST(Codec, FramesAndTheirLimits) {
    TPlayerCommand fire;
    fire.Player = 1;
    fire.Action = paFire + kPressedBit;
    EXPECT_EQ(Hex(EncodeLength(InputToStr(MakeInputPacket(fire)), 0)), "03 00 00 00 01 85");
    EXPECT_EQ(Hex(EncodeLength(QuitToStr(MakeQuitPacket(0)), 0)), "02 00 00 00 00");
    EXPECT_EQ(Hex(EncodeLength("", 1)), "00 00 01");

    // 65535 is the largest length two bytes can hold. The whole frame is 3 bytes longer, and one
    // missing byte at its end already makes it incomplete.
    const std::string full = EncodeLength(std::string(65535, 'a'), 0);
    EXPECT_EQ(Hex(full.substr(0, 3)), "FF FF 00");
    EXPECT_EQ(GetEncodedLength(full), 65535);
    EXPECT_TRUE(IsFrameComplete(full));
    EXPECT_FALSE(IsFrameComplete(full.substr(0, full.size() - 1)));
    try {
        EncodeLength(std::string(65536, 'a'), 0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "lMainNet.EncodeLength: String length too big to get it packed into 2 bytes");
    }

    // Buffers of 0, 1 and 2 bytes, all shorter than the header. IsFrameComplete answers false for
    // them while GetEncodedLength throws, so a caller with a partial buffer has to ask the former
    // first. The last string needs its explicit length, or it would end at the zero byte.
    for (const std::string& shortBuffer : {std::string(), std::string("\x03"), std::string("\x03\x00", 2)}) {
        EXPECT_FALSE(IsFrameComplete(shortBuffer));
        try {
            GetEncodedLength(shortBuffer);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "lMainNet.GetEncodedLength: String too short to contain length + data");
        }
    }
    EXPECT_FALSE(IsFrameComplete(Bytes("03 00 00 00 01")));
    // The extra 07 stands for the start of whatever follows: surplus bytes after the payload do
    // not make a frame incomplete.
    EXPECT_TRUE(IsFrameComplete(Bytes("03 00 00 00 01 85 07")));
    EXPECT_EQ(Hex(StripFrameHeader(Bytes("03 00 00 00 01 85"))), "00 01 85");

    // Only the host-to-client object records go through PacketToStr.
    const TPingPacket ping = MakePingPacket(5);
    try {
        PacketToStr(&ping);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "lMainNet.PacketToStr: Got unknown type packet");
    }
    EXPECT_EQ(PingToStr(ping).size(), 5u);
}

TEST(Codec, RecordReadersAnswerFalseForARecordThatDoesNotFit) {
    // Three records back to back: input at index 0, ping at index 3, and a ping report at index 8
    // cut to 2 of its 4 bytes. The StrTo readers take positions one higher than these indexes, 1,
    // 4 and 9, whereas ReadRecord starts at 0. Position 0 is therefore refused.
    const std::string message = Bytes("00 01 85 C9 01 02 03 04 CA 01");
    TInputPacket input;
    TPingPacket ping;
    TPingReportPacket report;
    EXPECT_TRUE(StrToInput(message, 1, input));
    EXPECT_EQ(+input.Action, 0x85);
    EXPECT_TRUE(StrToPing(message, 4, ping));
    EXPECT_EQ(+ping.Ticks, 0x04030201u);
    EXPECT_FALSE(StrToInput(message, message.size() - 1, input));  // 2 bytes before the end
    EXPECT_FALSE(StrToPingReport(message, 9, report));
    EXPECT_FALSE(StrToPing(message, 0, ping));
    EXPECT_FALSE(StrToInput(message, message.size() + 5, input));
}

// Records from the game's objects: design units on the wire, screen pixels
// in the game, at the design size and at 800 x 600.
class CodecObjects : public ::testing::Test {
protected:
    void SetUp() override {
        savedX_ = ResX;
        savedY_ = ResY;
        game_ = std::make_unique<TMainWindow>();
        game_->ScoreBoard = new TScoreBoard(2, 10);
    }
    // Runs even when a test stops at a failed ASSERT, so the global resolution does not leak into
    // later tests. The window goes first, while the resolution the test chose is still set.
    void TearDown() override {
        game_.reset();
        ResX = savedX_;
        ResY = savedY_;
    }
    std::unique_ptr<TMainWindow> game_;
    uint16_t savedX_ = 0, savedY_ = 0;
};

// At a width of 800, x 400 becomes 400 * 1024 / 800 = 512 and y 300 becomes 300 * 768 / 600 = 384.
// Scaling back has to return the starting pixels at both sizes.
TEST_F(CodecObjects, PositionsTravelInDesignUnits) {
    auto* p = new TPlayer(pkNetLocal, TPlayerKeys{}, 1, 1, game_->Deaths);
    game_->Players = {nullptr, p};
    p->Rect.x = 400;
    p->Rect.y = 300;
    for (uint16_t width : {1024, 800}) {
        SCOPED_TRACE(width);
        ResX = width;
        ResY = width == 1024 ? 768 : 600;
        const TPlayerPacket r = PlayerToPacket(p);
        EXPECT_EQ(+r.X, width == 1024 ? 400 : 512);
        EXPECT_EQ(+r.Y, width == 1024 ? 300 : 384);
        EXPECT_EQ(ScaleX(r.X), 400);
        EXPECT_EQ(ScaleY(r.Y), 300);
    }
}

TEST_F(CodecObjects, PlayerRecordCarriesWeaponOrDeathSideAndTheScore) {
    auto* p = new TPlayer(pkNetRemote, TPlayerKeys{}, 1, 1, game_->Deaths);
    game_->Players = {nullptr, p};
    // The score is set for index 1, the player's slot in Players, and must turn up in the record
    // whose Id is 1.
    game_->ScoreBoard->SetScore(1, 7);
    p->CurrentWeapon = 3;
    p->Weapons[3]->Clips = 2;
    p->Weapons[3]->Fired = 11;
    p->Killer = 0;
    p->KillFrags = 2;
    TPlayerPacket alive = PlayerToPacket(p);
    EXPECT_EQ(+alive.Type, 255);
    EXPECT_EQ(+alive.Id, 1);
    EXPECT_EQ(+alive.WeaponOrSide, 3);
    EXPECT_EQ(+alive.Score, 7);
    // In state 4 the shared field switches from the weapon number to the death side. The two
    // values differ, 3 and 2, so a missed switch shows. Clips and Fired still come from weapon 3.
    p->State = 4;
    p->DeathSide = 2;
    const TPlayerPacket dead = PlayerToPacket(p);
    EXPECT_EQ(+dead.WeaponOrSide, 2);
    EXPECT_EQ(+dead.Clips, 2);
    EXPECT_EQ(+dead.Fired, 11);
    EXPECT_EQ(+dead.KillFrags, 2);
    EXPECT_EQ(ObjectToStr(p), PlayerToStr(p));
}

TEST_F(CodecObjects, LevelObjectsBulletsPickupsEffectsAndBeams) {
    ResX = 1024;
    ResY = 768;
    auto* d = new TDoodad("NIL", false);
    game_->Doodads.push_back(d);
    d->Id = 7;
    d->Plane = -1;
    d->Solid = false;
    // Only the low byte of the frame fits the record, so 0x103 travels as 03. Skipping 7 bytes
    // passes the type, Id, X and Y. The 02 after the frame is Solid: false is sent as 2, not 0.
    d->Frame = 0x103;
    const std::string doodad = ObjectToStr(d);
    EXPECT_EQ(Hex(doodad.substr(7)), "03 02 FF");

    auto* p = new TPlayer(pkAI, TPlayerKeys{}, 0, 0, game_->Deaths);
    game_->Players = {p};
    auto* b = new TBullet(p->WeaponAt(2), 300);
    b->OwnerNumber = 0;
    // The fractions are cut toward zero. Rounding would give 4 and -3, and rounding down would
    // give -3 for the second.
    b->Velocity = {3.7f, -2.9f};
    b->Rect.x = 10;
    b->Rect.y = 20;
    const TBulletPacket bullet = BulletToPacket(b, false);
    EXPECT_EQ(+bullet.VelX, 3);
    EXPECT_EQ(+bullet.VelY, -2);
    // False travels as 2 here as well; the pick-up below shows that true travels as 1.
    EXPECT_EQ(+bullet.Add, 2);
    EXPECT_EQ(+bullet.Weapon, 2);
    EXPECT_EQ(+bullet.Id, 300);

    TWeaponPopup popup(4);
    popup.Id = 12;
    EXPECT_EQ(+PopupToPacket(&popup, true).Weapon, 4);
    EXPECT_EQ(+PopupToPacket(&popup, true).Add, 1);
    TShieldPopup shield;
    // A pick-up without a weapon sends 255 in the weapon byte.
    EXPECT_EQ(+PopupToPacket(&shield, false).Weapon, 255);
    EXPECT_EQ(+PopupToPacket(&shield, false).Type, 102);

    TEffect* e = game_->SpawnEffect(1, 4, 50, 60, true);
    const TEffectPacket effect = EffectToPacket(e);
    EXPECT_EQ(+effect.X, 50);
    EXPECT_EQ(+effect.Reverse, 1);
    EXPECT_EQ(+effect.FrameCount, 4);
    // Neither a pick-up nor an effect is a record of the full state.
    EXPECT_TRUE(ObjectToStr(e).empty());
    EXPECT_TRUE(ObjectToStr(&popup).empty());

    ResX = 800;
    ResY = 600;
    // Sizes are rounded to the nearest unit, not cut: 80 * 1.28 = 102.4 gives 102, and 6 * 1.28 =
    // 7.68 gives 8.
    const SDL_Rect from{400, 300, 80, 6};
    const TBeamPacket beam = MakeBeamPacket(3, paRight, from, 400, 300);
    EXPECT_EQ(+beam.X, 512);
    EXPECT_EQ(+beam.RectW, 102);
    EXPECT_EQ(+beam.RectH, 8);
    TBeamEffect* flash = BeamFromPacket(beam);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->EndX, 400);
    EXPECT_EQ(flash->EndY, 300);
    EXPECT_EQ(flash->Direction, paRight);
    // BeamFromPacket puts the beam into the layer itself; the test never adds it.
    EXPECT_TRUE(game_->MiddleLayer->Contains(flash));
    // Halves go to the even neighbour: 16 and 48 design points are 12.5 and
    // 37.5 pixels at a width of 800.
    TBeamPacket ties = beam;
    // Both ties are needed to pin the rule: always rounding halves up would turn 12.5 into 13, and
    // cutting would turn 37.5 into 37.
    ties.Direction = paUp;
    ties.X = 16;
    ties.RectX = 48;
    TBeamEffect* tied = BeamFromPacket(ties);
    EXPECT_EQ(tied->EndX, 12);
    EXPECT_EQ(tied->Bar.x, 38);  // a beam going up keeps the head's x
}

}  // namespace
}  // namespace zf
