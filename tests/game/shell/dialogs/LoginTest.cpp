/*
 * Tests the log-in dialog against an account service the rig starts: each run reads its answers as
 * semicolon-separated name:password tries from the environment and ends when the service accepts
 * or the player cancels, with every refusal shown as a box. It also checks how typed text is cut
 * when it goes out as UTF-8, and how much of the dialog's picture is shown.
 */
#include "DialogRig.h"

#include "game/shell/dialogs/LoginDialog.h"

using namespace DialogRig;

class Login : public Rig {
protected:
    // The stand-in's accounts, made before the engine asks.
    StandIn accounts_{{"--add-account", "ann", "secret", "Ann", "u-ann", "--add-account",
                       "J\xC3\xA4\xC3\xA4k\xC3\xA4ri", "sisu", "Jaakari", "u-j"},
                      [](StandInState& s) { StandIn::AddAccount(s, "bob", "pw", "Bob", "u-bob", 9, false); }};

    // The script must be in the environment before Start, and the engine must point at the
    // service, before the dialog runs; the dialog's result is true only when the service accepts.
    bool Run(const char* script, const char16_t* master = nullptr)
    {
        ::setenv("VORNHAL_UI_LOGIN", script, 1);
        game_ = Start();
        game_->engine.SetMasterServer(master ? master : accounts_.Host().c_str());
        LoginDialog dialog;
        return RunLoginDialog(dialog, &game_->engine);
    }

    std::unique_ptr<InGame> game_;
};

TEST_F(Login, RefusalsKeepTheDialogOpenUntilTheServiceAccepts)
{
    // Six tries: an empty name, an empty password, an unknown name, bob (added inactive), a wrong
    // password and then the right one. Only the first five show a box.
    ASSERT_TRUE(Run(":x;ann:;nobody:x;bob:pw;ann:wrong;ann:secret"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Login Failed: Enter a username", "Login Failed: Enter a password.",
                                                 "Login Failed: Account not found or it isn't activated.",
                                                 "Login Failed: Account not found or it isn't activated.",
                                                 "Login Failed: Password is incorrect."}));
    EXPECT_EQ(std::u16string(game_->engine.GetLoginNick()) + u"/" + game_->engine.GetLoginUid(), u"Ann/u-ann");

    Boxes().clear();
    // The || runs the cancel only when the first run returns false, so both runs must fail.
    EXPECT_FALSE(Run("ann:wrong") || Run("cancel")); // then the player cancels
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Login Failed: Password is incorrect."}));
    // Only a wrong password is selected for typing again.
    LoginDialog asked;
    asked.engine = &game_->engine;
    bool select = false; // a braced list calls in order: each answer, then what it selected
    EXPECT_EQ((std::vector<bool>{asked.OnOkPressed("nobody", "x", &select), select,
                                 asked.OnOkPressed("ann", "wrong", &select), select}),
              (std::vector<bool>{false, false, false, true}));

    Boxes().clear();
    // Nothing answers at this address, so the right password still fails, this time at connecting.
    EXPECT_FALSE(Run("ann:secret", u"127.0.0.1:1"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Login Failed: Can't connect to server."}));
}

TEST_F(Login, TypedTextLeavesAsUtf8CutAtACharacter)
{
    // The service keeps the name as UTF-8 bytes; the log-in finds it.
    EXPECT_TRUE(Run("J\xC3\xA4\xC3\xA4k\xC3\xA4ri:sisu") && Boxes().empty());

    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "\xC3\xA4";
    // Each ä is two bytes, so the 400 bytes are cut to 254. Keeping 255 would split the 128th ä,
    // while 300 ASCII bytes keep all 255.
    std::u16string sent = TypedTextForEngine(name, LoginDialog::kMaxTyped);
    ASSERT_EQ(sent.size(), 254u);
    EXPECT_EQ(Util::ToOs(sent), name.substr(0, 254));
    EXPECT_EQ(TypedTextForEngine(std::string(300, 'a'), LoginDialog::kMaxTyped).size(), 255u);
}

TEST(LoginPicture, ShowsAllButTheBottom47Rows)
{
    LoginDialog dialog;
    // A picture 105 rows high and one pixel wide shows 105 − 47 = 58 rows.
    dialog.pixels = new uint32_t[105](), dialog.pictureWidth = 1, dialog.pictureHeight = 105;
    EXPECT_EQ(std::make_pair(dialog.PictureShown().height, dialog.PictureShown().width), std::make_pair(58, 1));
    // At exactly 47 rows nothing is left to show, so there are no pixels and the height is 0.
    dialog.pictureHeight = 47;
    EXPECT_EQ(std::make_pair(dialog.PictureShown().pixels == nullptr, dialog.PictureShown().height),
              std::make_pair(true, 0));
}
