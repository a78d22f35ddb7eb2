#include "host/wifi_dialog_model.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(WifiDialogModel, NameAndPasswordMustBeEightToSixteenBytes) {
    const std::pair<std::string, bool> cases[] = {
        {std::string(7, 'n'), false},
        {std::string(8, 'n'), true},
        {std::string(16, 'n'), true},
        {std::string(17, 'n'), false},
        {"\xD6\xD0\xCE\xC4\xC3\xFB", false},        // three CP936 characters are 6 bytes
        {"\xD6\xD0\xCE\xC4\xC3\xFB\xD7\xD6", true}, // and four are 8
    };
    for (const auto& [text, ok] : cases) {
        WifiDialogModel model("current1");
        model.newNameChanged(text);
        model.newPasswordChanged(text, "");
        EXPECT_EQ(model.nameLabel(), ok ? "Correct" : "8-16 characters") << text.size();
        EXPECT_EQ(model.newPasswordLabel(), ok ? "Correct" : "8-16 characters") << text.size();
    }
}

struct ApplyCase {
    const char* what;
    const char* typedCurrent;
    const char* name;
    const char* password;
    const char* confirmation;
    std::optional<std::string_view> message;
};

TEST(WifiDialogModel, ApplyRefusesWithTheFirstFailingCheckOnly) {
    const ApplyCase cases[] = {
        {"all good", "current1", "new-name", "new-password", "new-password", std::nullopt},
        {"wrong password and short name", "current2", "short", "new-password", "new-password",
         "Password mistake!"},
        {"password differs in case only", "CURRENT1", "new-name", "new-password", "new-password",
         "Password mistake!"},
        {"short name", "current1", "short", "pw", "pw", "Wi-Fi name length error!"},
        {"short password", "current1", "new-name", "pw", "pw", "Wi-Fi password length error!"},
        {"confirmation differs", "current1", "new-name", "new-password", "new-passwore",
         "Wi-Fi password confirmation error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WifiDialogModel model("current1");
        model.currentPasswordChanged(c.typedCurrent);
        model.newNameChanged(c.name);
        model.newPasswordChanged(c.password, c.confirmation);
        EXPECT_EQ(model.apply(), c.message);
        EXPECT_EQ(model.accepted(), !c.message.has_value());
    }
    WifiDialogModel untouched("current1");
    EXPECT_EQ(untouched.apply(), "Password mistake!");
}

TEST(WifiDialogModel, ChangingTheNewPasswordChecksTheConfirmationAgain) {
    WifiDialogModel model("current1");
    model.confirmationChanged("", "new-password");
    EXPECT_EQ(model.confirmationLabel(), "Incorrect");
    model.newPasswordChanged("new-password", "new-password");
    EXPECT_EQ(model.confirmationLabel(), "Correct");
    model.currentPasswordChanged("current1");
    model.newNameChanged("ten-bytes!");
    ASSERT_EQ(model.apply(), std::nullopt);
    EXPECT_EQ(encodeWifiSettingsPayload(model.settings())->size(), 2u + 10u + 12u);
}

} // namespace
} // namespace talveros
