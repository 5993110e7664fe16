// The game window `ss`: every game variable, every control and the platform services the
// handlers use. This is the chief header of the game; every handler takes a GameWindow&.
#pragma once

#include "platform/Controls.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Surface.h"
#include "platform/Timers.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace q2 {

using i16 = std::int16_t;
constexpr i16 True = -1;
constexpr i16 False = 0;
inline bool isSet(i16 flag) {
    return flag == True;
}

// The platform pieces a window is built on.
struct Platform {
    plat::TimerQueue& timers;
    plat::RandomSource& random;
    plat::WavePlayer& wave;
    plat::MusicDevice& music;
    plat::MessageBoxes& dialogs;
    plat::HelpViewer& help;
    plat::Process& process;
};

// The about window, created on first use and then only shown and hidden.
struct VersionForm {
    plat::Window version{"version"};
    plat::PictureBox Image1{"version.Image1"};
    plat::Label Label1{"version.Label1"};
    plat::Label Label2{"version.Label2"};
    plat::TextBox Text1{"version.Text1"};
    plat::Label Label3{"version.Label3"};
    plat::TextBox Text2{"version.Text2"};
    plat::Button Command1{"version.Command1"}; // the about window's OK
};

struct GameWindow {
    explicit GameWindow(const Platform& p);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    Platform sys;

    // ---- Game variables (16-bit; cpuFactor single precision) ----
    i16 courtWidth = 0, courtHeight = 0;
    i16 smallBallTicks = 0;
    i16 ballX = 0, ballY = 0, ballDX = 0, ballDY = 0;
    i16 ballAreaW = 0, ballAreaH = 0, ballW = 0, ballH = 0;
    i16 redX = 0, redFrontY = 0, redY = 0, redW = 0;
    i16 whiteX = 0, whiteY = 0, whiteW = 0;
    i16 redLeft = False, redRight = False, redPush = False, redCharge = False, redSmash = False;
    i16 whiteLeft = False, whiteRight = False, whitePush = False, whiteCharge = False,
        whiteSmash = False;
    i16 whiteSwingTicks = 0, redSwingTicks = 0;
    i16 motionMode = 0;
    i16 randomTicks = 0;
    i16 pointsR = 0, pointsW = 0;
    i16 paused = False;
    i16 resultStep = 0;
    i16 stage = 0;
    float cpuFactor = 0.0f;
    i16 winPoints = 0; // module-level in the game's terms; one window, so it lives here

    // Values that handlers keep between their own calls. They start at 0 and live as long
    // as the window; each window starts afresh (a test's, a replay's, each network match's).
    struct HandlerLocals {
        i16 speedSwitch = 0;   // Command4_Click
        i16 factorSwitch = 0;  // Command3_Click
        i16 smallBallSign = 0; // Timer2_Timer
        i16 blinkPhase = 0;    // Timer3_Timer
        i16 endingStarted = 0; // Timer5_Timer
        i16 endingPage = 0;    // Timer5_Timer
    } local;

    std::string helpFile; // the application's help file name

    // ---- The window ----
    plat::Window ss{"ss"};

    // Court surfaces and overlays.
    plat::PictureBox Picture1{"Picture1"}; // the visible court
    plat::PictureBox Picture2{"Picture2"}; // back buffer
    plat::PictureBox Picture3{"Picture3"}; // background
    plat::PictureBox Picture4{"Picture4"}; // ball sprite in play
    plat::PictureBox jamapic{"jamapic"};
    plat::Label label{"label"};
    plat::Label labelR{"labelR"};
    plat::Label LabelW{"LabelW"};
    plat::PictureBox overPicture{"overPicture"};
    plat::Label gover{"gover"};
    plat::Button Try{"Try"};
    plat::PictureBox stPicture{"stPicture"};
    plat::Label clear{"clear"};
    plat::Label password{"password"};
    plat::Button next{"next"};
    plat::Button STAGE1B{"STAGE1B"};

    // Sprite pictures.
    plat::PictureBox Bbar{"Bbar"};
    plat::PictureBox baseR{"baseR"};
    plat::PictureBox baseW{"baseW"};
    plat::PictureBox bigB{"bigB"};
    plat::PictureBox smallB{"smallB"};
    plat::PictureBox REDr{"REDr"};
    plat::PictureBox WHITEr{"WHITEr"};
    plat::PictureBox REDt{"REDt"};
    plat::PictureBox WHITEt{"WHITEt"};
    plat::PictureBox RED{"RED"};
    plat::PictureBox WHITE{"WHITE"};

    // Side panel.
    plat::ControlArray<plat::PictureBox, 1, 5> daiR{"daiR"};
    plat::ControlArray<plat::PictureBox, 1, 5> daiW{"daiW"};
    plat::ControlArray<plat::PictureBox, 1, 5> PointR{"PointR"};
    plat::ControlArray<plat::PictureBox, 1, 5> PointW{"PointW"};
    plat::Label Label23{"Label23"};
    plat::Label Label24{"Label24"};
    plat::Label Label25{"Label25"};
    plat::Label Label26{"Label26"};
    plat::Frame Frame1{"Frame1"};
    plat::Label Label1{"Label1"};
    plat::ControlArray<plat::OptionButton, 1, 5> Owinpoint{"Owinpoint"};
    plat::Button Command4{"Command4"}; // the speed switch "遅"/"速" (SpeedSwitch)
    plat::Button Command2{"Command2"}; // back to the title "Ｔ" (BackToTitleButton)
    plat::Button Command3{"Command3"}; // the computer-factor switch "易"/"普"
    plat::PictureBox rb{"rb"};
    plat::Button START{"START"};
    plat::Button CYarinaosi{"CYarinaosi"};
    plat::Button Command1{"Command1"}; // pause and resume, F3 (PauseButton)
    plat::Button Cend{"Cend"};

    // Title screen and story.
    plat::PictureBox Picture5{"Picture5"}; // the title screen, over everything (TitleShown)
    plat::PictureBox Image1{"Image1"};
    plat::PictureBox Image2{"Image2"};
    plat::Label Label2{"Label2"};
    plat::Label Label21{"Label21"};
    plat::Label Label27{"Label27"};
    plat::Label Label28{"Label28"};
    plat::Label Label20{"Label20"};
    plat::TextBox Text1{"Text1"};
    plat::Button manvsman{"manvsman"};
    plat::Button Command6{"Command6"}; // the title's "vs CPU MODE"
    plat::Button Command5{"Command5"}; // the title's "STORY": opens the story panel
    plat::Button Tend{"Tend"};
    plat::PictureBox Picture6{"Picture6"}; // the story panel
    plat::PictureBox Picture8{"Picture8"}; // the story's scrolling sheet
    plat::Label Label3{"Label3"}, Label4{"Label4"}, Label5{"Label5"}, Label6{"Label6"},
        Label7{"Label7"}, Label8{"Label8"}, Label9{"Label9"};
    plat::Label Label10{"Label10"};

    // Ending panel.
    plat::PictureBox ENDFORM{"ENDFORM"};
    plat::PictureBox Image3{"Image3"};
    plat::Label Label13{"Label13"}, Label17{"Label17"}, Label18{"Label18"}, Label19{"Label19"};
    plat::Label Label11{"Label11"}, Label12{"Label12"};
    plat::ControlArray<plat::PictureBox, 0, 1> Picture7{"Picture7"}; // the credits' pictures
    plat::ControlArray<plat::Label, 0, 1> contents{"contents"};
    plat::ControlArray<plat::Label, 0, 1> namae{"namae"};
    plat::ControlArray<plat::Label, 0, 1> Label14{"Label14"};
    plat::ControlArray<plat::Label, 0, 1> Label15{"Label15"};
    plat::ControlArray<plat::Label, 0, 1> Label16{"Label16"};
    plat::Label Label22{"Label22"};

    // Music control.
    plat::MusicDevice& MMControl1;

    // Timers, in creation order (same-moment ticks fire in this order).
    plat::Timer Timer1;     // the rally's tick
    plat::Timer SMASHwT;    // a fast shot's flight
    plat::Timer TOMEItimer; // the vanishing ball
    plat::Timer Random;     // the warping ball (a timer, not a random source)
    plat::Timer st1Timer;   // never enabled
    plat::Timer Timer2;     // how long the ball stays small
    plat::Timer Timer3;     // the blink of the box rb
    plat::Timer LabelTimer; // the point and result sequence
    plat::Timer Timer4;     // the story's scroll
    plat::Timer Timer5;     // the ending
    plat::Timer Timer6;     // the ending's last captions

    // Menus.
    plat::MenuItem Mgame{"Mgame"}, Mstart{"Mstart"}, Myarinaosi{"Myarinaosi"}, Mstop{"Mstop"},
        gotitle{"gotitle"}, kugiri{"kugiri"}, Mend{"Mend"};
    plat::MenuItem Msettei{"Msettei"}, Mbgm{"Mbgm"}, Mkoukaon{"Mkoukaon"}, Mwinpoint{"Mwinpoint"};
    plat::ControlArray<plat::MenuItem, 1, 5> WP{"WP"};
    plat::MenuItem HELP{"HELP"}, HELPmokuji{"HELPmokuji"}, VER{"VER"};

    // The about window, once created.
    std::unique_ptr<VersionForm> version;
    // Run when the about window has been created: the event wiring binds its handlers,
    // then a view (if any) builds it on screen.
    std::function<void(VersionForm&)> wireVersionForm;
    std::function<void(VersionForm&)> onFormCreated;
};

// Bitmaps of the window, decoded once from the embedded assets.
struct Bitmaps {
    plat::Picture court, bigB, smallB, white, whiteT, whiteR, red, redT, redR, bar, pointW, pointR,
        lamp, logo, titleArt, endTitle, icon;
};
const Bitmaps& WindowBitmaps();

// Enables or disables each of the controls, in the order given.
void SetEnabled(bool on, std::initializer_list<plat::Control*> controls);

// Helpers for the smash-point captions, which hold the count as decimal text.
i16 CaptionValue(const plat::Control& c);
void SetCaptionValue(plat::Control& c, int v);
// A real number converted to a 16-bit integer: nearest, halves to even.
i16 CInt(double v);
// The integer part (toward negative infinity) of a real number.
i16 IntPart(double v);
// A colour from its red, green and blue parts, as the window stores colours.
constexpr plat::Colour RGB(int r, int g, int b) {
    return static_cast<plat::Colour>(r | g << 8 | b << 16);
}

// The stage start button's caption for stages 1 to 5.
const std::string& StageCaption(int stage);

} // namespace q2
