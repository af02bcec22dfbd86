// The button's downloads and sounds: pictures and sounds from a local HTTP server, and the
// sounds that reach a capture device of the sound service at each moment of a visit.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "FlatBttnFixture.h"
#include "LocalHttpServer.h"
#include "TestSounds.h"
#include "hosting/AsyncRead.h"
#include "hosting/UserControl.h"
#include "sound/Sound.h"

namespace {

using namespace hoverpadtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Added as a global gtest environment, so its setup runs before the first test of the binary and
// its teardown after the last; the variable exists only to run that call during static
// initialisation.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

// The same rate is given to every generated WAV and to the capture device that Heard reads from.
constexpr int kRate = 48000;
const std::string kWithPicture = WithPicture();

// A WAV whose samples all hold `level`; Heard identifies a sound by its average absolute sample
// level alone, so each sound in kSounds needs a level of its own.
std::string Wav(float level) { return testsupport::ConstantWav(level, kRate); }

// Each sound a level of its own, by which the capture tells them apart.
const std::vector<std::pair<float, std::string>> kSounds = {
    {0.0f, ""}, {0.125f, "enter"}, {0.25f, "popup"}, {0.375f, "leave"}, {0.5f, "command"},
    {0.625f, "click"}};

// Each test gets a private XDG tree holding the two system sounds, a capture device in place of a
// speaker, and a local HTTP server serving sounds and pictures.
class FlatBttnSoundTest : public FlatBttnTest {
protected:
    void SetUp() override {
        FlatBttnTest::SetUp();
        // The directory is named by process id and test name so concurrent runs and different
        // tests never share one.
        dir_ = fs::temp_directory_path() /
               ("lq-bttnsound-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Cleared first in case an earlier run of the same test died before TearDown.
        fs::remove_all(dir_);
        const fs::path stereo = dir_ / "sys/sounds/freedesktop/stereo";
        fs::create_directories(stereo);
        fs::create_directories(dir_ / "home");
        // The system popup sound is written at 0.25 and the system click at 0.5, so Heard reports
        // them as "popup" and "command".
        WriteTo(stereo / "menu-popup.wav", Wav(0.25f));
        WriteTo(stereo / "menu-click.wav", Wav(0.5f));
        // Pointing the XDG search paths at the temporary tree makes sound-theme lookup find these
        // files rather than the machine's own.
        setenv("XDG_DATA_DIRS", (dir_ / "sys").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "home").c_str(), 1);
        // Installed after the files exist, so every sound played from here on goes to out_.
        out_ = std::make_shared<sound::CaptureOutput>(kRate);
        sound::SetOutput(out_);
    }
    void TearDown() override {
        // Stops any sound still playing before the capture device is detached.
        win::PlaySoundA(nullptr, 0, 0);
        sound::SetOutput(nullptr);
        FlatBttnTest::TearDown();
        fs::remove_all(dir_);
    }
    static void WriteTo(const fs::path& p, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of this statement, before anything
        // reads the file.
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    }

    // The sound that has started since the last look, then silence again.
    std::string Heard() {
        // Waits for the sound service to settle before pulling, so a sound started by the last
        // input is already in the capture.
        EXPECT_TRUE(sound::WaitUntilSettled());
        auto s = out_->Pull(480);
        double sum = 0;
        // Averages the absolute value of 960 pulled samples: the enter WAV gives 0.125, silence
        // gives 0.
        for (int i = 0; i < 960; ++i) sum += std::fabs(s[i]);
        const float level = static_cast<float>(sum / 960);
        // Stops the sound and waits again, so the next step's look starts from silence rather than
        // from this sound's tail.
        win::PlaySoundA(nullptr, 0, 0);
        EXPECT_TRUE(sound::WaitUntilSettled());
        // Neighbouring levels are 0.125 apart, so the 0.01 tolerance matches at most one; an
        // unmatched level is returned as text so a failure shows the number measured.
        for (const auto& [l, name] : kSounds)
            if (std::fabs(level - l) < 0.01f) return name;
        return "level " + std::to_string(level);
    }
    void WaitForDownloads() {
        // Downloads finish on their own; the pump then runs whatever their completions queued
        // before the test looks at pixels or sounds.
        WaitFor([] { return forms::detail::DownloadsPending() == 0; });
        user::PumpPending();
    }

    enum Input { Move, Press, Release };
    // One pointer input and the sound name expected right after it, "" meaning silence.
    struct Step {
        const char* what;
        Input input;
        int x, y;
        std::string sound;
    };
    void Visit(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            MoveTo(s.x, s.y);
            if (s.input == Press) {
                // The clock is moved on a second before each press, so successive presses are far
                // apart in time.
                screen->AdvanceClock(1000);
                screen->PressButton();
            } else if (s.input == Release) {
                screen->ReleaseButton();
            }
            // Each step is heard separately, so a sound is charged to the step that caused it.
            EXPECT_EQ(Heard(), s.sound) << s.what;
        }
    }
    // `in` lies on the button and `out` off it; the tests add one or two to these to make moves
    // that stay on the same side.
    static constexpr int in = 18, out = 60;

    // A new button with its own enter, leave and click sounds, downloaded.
    void OpenWithTheThreeSounds() {
        Open("");
        // The system sounds are turned off first, so only the downloaded ones can be heard.
        Let("UseSystemSounds", Variant(false));
        Let("SoundEnterURL", Variant(server.Url("/enter.wav")));
        Let("SoundLeaveURL", Variant(server.Url("/leave.wav")));
        Let("SoundClickURL", Variant(server.Url("/click.wav")));
        WaitForDownloads();
    }

    // Drawn here, on the test's thread: the drawing engine's handles belong to one thread.
    static std::string Bmp(std::uint32_t colour) {
        const auto bytes = TestPicture(colour)->Save();
        return std::string(bytes.begin(), bytes.end());
    }
    // Declared before `server`, so these bytes are built before the server's handler can read
    // them.
    const std::string blue_ = Bmp(kBlue), green_ = Bmp(kGreen), red_ = Bmp(kRed);

    // Any path not listed answers 404; "/text" answers with a body that is not a picture, for the
    // failed-decode case.
    testsupport::LocalHttpServer server{[this](const std::string& path) {
        testsupport::LocalHttpServer::Response r;
        if (path == "/enter.wav") r.body = Wav(0.125f);
        else if (path == "/leave.wav") r.body = Wav(0.375f);
        else if (path == "/click.wav") r.body = Wav(0.625f);
        else if (path == "/blue.bmp") r.body = blue_;
        else if (path == "/green.bmp") r.body = green_;
        else if (path == "/red.bmp") r.body = red_;
        else if (path == "/text") {
            r.body = "not a picture";
        } else {
            r.status = "404 Not Found";
        }
        return r;
    }};
    fs::path dir_;
    std::shared_ptr<sound::CaptureOutput> out_;
};

// With system sounds, entering plays "popup" and a release on the button plays "command"; leaving
// and a release off the button play nothing, and the first entry after loading is silent.
TEST_F(FlatBttnSoundTest, ANewButtonPlaysTheMenuSoundsOnEntryAndClick) {
    Open("");
    Visit({
        {"the first entry after loading", Move, in, in, ""},
        {"moving inside", Move, in + 2, in, ""},
        {"leaving: no system sound", Move, out, out, ""},
        {"entering again", Move, in, in, "popup"},
        {"moving inside", Move, in + 1, in + 1, ""},
        {"pressing", Press, in, in, ""},
        {"dragging off", Move, out, out, ""},
        {"dragging back", Move, in, in, ""},
        {"releasing inside", Release, in, in, "command"},
        {"leaving", Move, out, out, ""},
        {"entering", Move, in, in, "popup"},
        {"pressing", Press, in, in, ""},
        {"dragging off", Move, out, out, ""},
        {"releasing outside: no click", Release, out, out, ""},
    });
}

// A release off the button plays neither click nor leave; the leave sound waits for the next move
// outside.
TEST_F(FlatBttnSoundTest, DownloadedSoundsPlayAtTheirMoments) {
    OpenWithTheThreeSounds();
    Visit({
        {"the first entry after loading", Move, in, in, ""},
        {"moving inside", Move, in + 2, in, ""},
        {"leaving", Move, out, out, "leave"},
        {"entering again", Move, in, in, "enter"},
        {"moving inside", Move, in + 1, in + 1, ""},
        {"pressing", Press, in, in, ""},
        {"releasing inside", Release, in, in, "click"},
        {"leaving after the click", Move, out, out, "leave"},
        {"entering", Move, in, in, "enter"},
        {"pressing", Press, in, in, ""},
        {"dragging off", Move, out, out, ""},
        {"releasing outside: no click, no leave", Release, out, out, ""},
        {"the next move outside: the leave sound", Move, out + 1, out, "leave"},
        {"entering", Move, in, in, "enter"},
    });

    // An empty URL silences its sound at once; the same URL again downloads it again.
    Let("SoundEnterURL", Variant(""));
    // Once the enter URL is emptied, leaving still sounds but entering is silent.
    Visit({{"leaving", Move, out, out, "leave"}, {"entering, silenced", Move, in, in, ""}});
    // Counting requests shows that setting the same URL again fetches it once more.
    const int requests = server.Requests();
    Let("SoundEnterURL", Variant(server.Url("/enter.wav")));
    WaitForDownloads();
    EXPECT_EQ(server.Requests(), requests + 1);
    Visit({{"leaving", Move, out, out, "leave"}, {"entering", Move, in, in, "enter"}});
}

// Only the click is downloaded, so only the click plays; with PlaySounds False nothing plays, with
// UseSystemSounds either way.
TEST_F(FlatBttnSoundTest, OnlyTheDownloadedSoundsThereArePlayAndPlaySoundsFalseSilencesAll) {
    Open("");
    Let("UseSystemSounds", Variant(false));
    Let("SoundClickURL", Variant(server.Url("/click.wav")));
    WaitForDownloads();
    Visit({
        {"first entry", Move, in, in, ""},
        {"leaving", Move, out, out, ""},
        {"entering", Move, in, in, ""},
        {"pressing", Press, in, in, ""},
        {"releasing", Release, in, in, "click"},
    });
    Let("PlaySounds", Variant(false));
    Let("SoundEnterURL", Variant(server.Url("/enter.wav")));
    Let("SoundLeaveURL", Variant(server.Url("/leave.wav")));
    WaitForDownloads();
    for (bool system : {false, true}) {
        Let("UseSystemSounds", Variant(system));
        Visit({
            {"leaving", Move, out, out, ""},
            {"entering", Move, in, in, ""},
            {"pressing", Press, in, in, ""},
            {"releasing", Release, in, in, ""},
        });
    }
}

TEST_F(FlatBttnSoundTest, InADesignerNoEnterOrLeaveSoundPlays) {
    // The second argument false opens the button in a designer rather than at run time.
    Open("", false);
    Let("UseSystemSounds", Variant(false));
    Let("SoundEnterURL", Variant(server.Url("/enter.wav")));
    Let("SoundLeaveURL", Variant(server.Url("/leave.wav")));
    WaitForDownloads();
    Visit({
        {"entering", Move, in, in, ""},
        {"leaving", Move, out, out, ""},
        {"entering again", Move, in, in, ""},
        {"leaving again", Move, out, out, ""},
    });
}

TEST_F(FlatBttnSoundTest, ThePicturesDownloadAndKeepTheirUrls) {
    Open(kWithPicture);
    Let("URLPicture", Variant(server.Url("/blue.bmp")));
    Let("URLPictureOver", Variant(server.Url("/green.bmp")));
    Let("URLPictureDown", Variant(server.Url("/red.bmp")));
    // The red picture from kWithPicture stays until the downloads arrive.
    EXPECT_EQ(At(18, 18), kRed) << "the old picture until the new one arrives";
    WaitForDownloads();
    EXPECT_EQ(At(18, 18), kBlue);
    for (const char* p : {"Picture", "PictureOver", "PictureDown"}) {
        auto v = btn->Get(p);
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->IsNothing()) << p;
    }
    EXPECT_EQ(Str(btn, "URLPicture"), server.Url("/blue.bmp"));
    EXPECT_EQ(Str(btn, "URLPictureOver"), server.Url("/green.bmp"));
    EXPECT_EQ(Str(btn, "URLPictureDown"), server.Url("/red.bmp"));
    MoveTo(in, in);
    EXPECT_EQ(At(18, 18), kGreen) << "the picture over it";
    screen->AdvanceClock(1000);
    screen->PressButton();
    // Pressed, the picture is drawn one pixel right and down, hence (19,19).
    EXPECT_EQ(At(19, 19), kRed) << "the picture pressed, one pixel on";
    screen->ReleaseButton();
    MoveTo(out, out);

    // A failed download, or one that is no picture, keeps the picture; the new URL stays.
    for (const char* bad : {"/missing.bmp", "/text"}) {
        // A 404 and a body that is no picture are both tried.
        Let("URLPicture", Variant(server.Url(bad)));
        WaitForDownloads();
        EXPECT_EQ(At(18, 18), kBlue) << bad;
        EXPECT_EQ(Str(btn, "URLPicture"), server.Url(bad));
    }
    // A picture set directly clears its URL.
    Set("Picture", TestPicture(kGreen));
    // Setting Picture directly empties URLPicture.
    EXPECT_EQ(Str(btn, "URLPicture"), "");
    EXPECT_EQ(At(18, 18), kGreen);
}

TEST_F(FlatBttnSoundTest, CompletionsAreMatchedByExactName) {
    Open(kWithPicture);
    auto* control = dynamic_cast<forms::UserControl*>(btn);
    ASSERT_NE(control, nullptr);
    Let("UseSystemSounds", Variant(false));
    // Each name differs from a property name in case or length, so none should match a completion.
    for (const char* name : {"picture", "PICTURE", "Pictureover", "pictureDown", "soundclickurl",
                             "SoundClickUrl", "SoundClick", "Sound"}) {
        // Names containing "ound" request a byte array from the WAV URL; the rest request a
        // picture from the BMP URL.
        const bool sound = std::string(name).rfind("ound") != std::string::npos;
        ASSERT_FALSE(control->AsyncRead(server.Url(sound ? "/click.wav" : "/blue.bmp"),
                                        sound ? forms::vbAsyncTypeByteArray : forms::vbAsyncTypePicture,
                                        name)) << name;
    }
    WaitForDownloads();
    // The original red picture is still the one drawn.
    EXPECT_EQ(At(18, 18), kRed) << "no picture installed";
    for (const char* p : {"PictureOver", "PictureDown"}) EXPECT_TRUE(btn->Get(p)->IsNothing()) << p;
    EXPECT_EQ(Str(btn, "URLPicture"), "");
    // No sound was installed either, so the whole visit is silent.
    Visit({{"entering", Move, in, in, ""}, {"pressing", Press, in, in, ""}, {"releasing", Release, in, in, ""}});
}

TEST_F(FlatBttnSoundTest, AFailedSoundDownloadKeepsTheOldSoundAndAnEmptyOneIsNeverPlayed) {
    Open("");
    Let("UseSystemSounds", Variant(false));
    Let("SoundClickURL", Variant(server.Url("/click.wav")));
    // The enter download fails, which leaves the enter sound present but empty: it is never
    // played.
    Let("SoundEnterURL", Variant(server.Url("/missing.wav")));
    WaitForDownloads();
    // A failed download of a new click URL leaves the old click bytes in place.
    Let("SoundClickURL", Variant(server.Url("/missing.wav")));
    WaitForDownloads();
    Visit({
        {"first entry", Move, in, in, ""},
        {"leaving", Move, out, out, ""},
        {"entering: present but empty", Move, in, in, ""},
        {"pressing", Press, in, in, ""},
        {"releasing: the old click", Release, in, in, "click"},
    });
}

// While the left button is held no enter or leave sound plays, however often the pointer
// crosses the edge; once it is released the usual ones come back.
TEST_F(FlatBttnSoundTest, DraggingOnAndOffWhilePressedPlaysNoEnterOrLeaveSound) {
    OpenWithTheThreeSounds();
    Visit({
        {"the first entry after loading", Move, in, in, ""},
        {"leaving", Move, out, out, "leave"},
        {"entering", Move, in, in, "enter"},
        {"pressing", Press, in, in, ""},
        {"dragging off", Move, out, out, ""},
        {"dragging back on", Move, in, in, ""},
        {"dragging off again", Move, out, out, ""},
        {"dragging back on again", Move, in + 1, in, ""},
        {"dragging off a third time", Move, out, out + 1, ""},
        {"back on", Move, in, in, ""},
        {"releasing inside", Release, in, in, "click"},
        {"leaving after the release", Move, out, out, "leave"},
        {"entering after the release", Move, in, in, "enter"},
    });
}

// A target that can never be fetched fails the read call itself: the URL is kept, nothing is
// queued, and no completion comes to mark the old bytes present again.
TEST_F(FlatBttnSoundTest, AMalformedSoundTargetKeepsItsUrlAndDownloadsNothing) {
    Open("");
    Let("UseSystemSounds", Variant(false));
    Let("SoundClickURL", Variant(server.Url("/click.wav")));
    WaitForDownloads();
    // The URL is emptied to silence the click while its downloaded bytes stay.
    Let("SoundClickURL", Variant(""));  // silenced; the bytes stay
    const int requests = server.Requests();
    for (const char* target : {"bogus:x", "mailto:someone@example.org", "gopher://host/x"}) {
        Let("SoundClickURL", Variant(std::string(target)));
        // Checked at once after each Let: a malformed target queues nothing and is still kept as
        // the URL.
        EXPECT_EQ(forms::detail::DownloadsPending(), 0u) << target;
        EXPECT_EQ(*btn->Get("SoundClickURL")->ToString(), target);
    }
    WaitForDownloads();
    // The server saw no request for any of the three targets.
    EXPECT_EQ(server.Requests(), requests);
    Visit({
        {"first entry", Move, in, in, ""},
        {"pressing", Press, in, in, ""},
        {"releasing: the silenced click stays silent", Release, in, in, ""},
    });
}

TEST_F(FlatBttnSoundTest, LoadingStoredUrlsDownloadsThemAgain) {
    // UseSystemSounds False keeps system sounds out, so the only sound in a visit is the
    // downloaded click.
    const std::string bag = "  UseSystemSounds = False\n  SoundClickURL = \"" + server.Url("/click.wav") +
                            "\"\n  URLPicture = \"" + server.Url("/blue.bmp") + "\"\n";
    for (int load = 1; load <= 2; ++load) {
        Open(bag);
        WaitForDownloads();
        // Each load fetches both stored URLs again: two requests after the first load, four after
        // the second.
        EXPECT_EQ(server.Requests(), 2 * load);
        EXPECT_EQ(At(18, 18), kBlue);
        Visit({{"entering", Move, in, in, ""}, {"pressing", Press, in, in, ""},
               {"releasing", Release, in, in, "click"}, {"leaving", Move, out, out, ""}});
        Close();
    }
}

}  // namespace
