#pragma once

#include <string_view>

// Every key the program looks up in the language file, by a readable name. The spellings are the
// file's and never change: translators' files use them. The lists below are the one place they
// are written; the language-file test checks each against the shipped file.
//
// The key names of the key catalogue live with the catalogue (model/KeyCatalogue.cpp), and the
// effect names are keyed by their codes.

// clang-format off
// X(name, key) for each key of section TEXT, by the window that shows it.
#define ORVANTIX_TEXT_KEYS(X) \
    /* Main window */ \
    X(kMainCaption, "MAIN_CAPTION") \
    X(kMainHelpPrompt, "MAIN_HELP_PROMPT") \
    X(kMainLinkSite, "MAIN_LINK_SITE") \
    X(kMainLinkHelp, "MAIN_LINK_HELP") \
    X(kMainLinkFolder, "MAIN_LINK_FOLDER") \
    X(kMainClosePrompt, "MAIN_CLOSE_PROMPT") \
    X(kMainMinimizePrompt, "MAIN_MINIMIZE_PROMPT") \
    X(kMainMenuPrompt, "MAIN_MENU_PROMPT") \
    X(kProfile1, "PROFILE_1") \
    X(kProfile2, "PROFILE_2") \
    X(kProfile3, "PROFILE_3") \
    X(kProfileMacro, "PROFILE_MACRO") \
    X(kProfileDefault, "PROFILE_DEFAULT") \
    X(kProfileOk, "PROFILE_OK") \
    X(kProfileCancel, "PROFILE_CANCLE") \
    X(kProfileApply, "PROFILE_APPLY") \
    X(kMainNoDevicePrompt, "MAIN_NO_DEVICE_PROMPT") \
    X(kMainPromptDefault, "MAIN_PROMPT_DEFAULT") \
    X(kMainPromptImport, "MAIN_PROMPT_INPORT") \
    X(kFirmwareUpdatePrompt, "UPDATE_VISION") \
    /* Main window: button menu and its text table */ \
    X(kMenuImport, "MENU_1") \
    X(kMenuExport, "MENU_2") \
    X(kMenuAbout, "MENU_3") \
    X(kMenuHelp, "MENU_4") \
    /* Notification area */ \
    X(kTrayTooltip, "KEYBOARD_TRAY_DESC") \
    X(kTrayOpen, "MENU_11") \
    X(kTrayAbout, "MENU_22") \
    X(kTrayExit, "MENU_33") \
    X(kDefaultProfileName, "DEFAULT_PROFILE_NAME") \
    X(kProfileTip, "PROFILE_TIP") \
    /* About window */ \
    X(kAboutTitle, "LANG_ABOUT_TITLE") \
    X(kAboutIntroduction, "GUANYU_JIESHAO") \
    X(kAboutCopyright, "GUANYU_BANQUAN") \
    X(kAboutOk, "LANG_ABOUT_OK") \
    /* Key assignment dialog */ \
    X(kKeySettingHint, "KEY_SETTING_TISHI") \
    X(kMacroEditHint, "MACRO_EDIT_TISHI") \
    X(kSingleKey, "SINGLE_KEY") \
    X(kMacroSetting, "MACRO_SETTING") \
    X(kMultiMedia, "MULTI_MEDIA") \
    X(kFunctionKey, "FUNCTION_KEY") \
    X(kSingleKeyHint, "SINGLE_STATIC") \
    X(kMacroKeyboardKey, "IDS_MACRO_KB_KEY") \
    X(kMacroMouseKey, "IDS_MACRO_MOU_KEY") \
    X(kMediaEditHint, "MEDIA_EDIT_TISHI") \
    X(kFunctionHint, "FUNCTION_TISHI") \
    X(kAssignClearPrompt, "COMPOSITE_PROMPT_CLEAR") \
    X(kAssignOnScreenKeyboardPrompt, "COMPOSITE_PROMPT_OSK") \
    X(kMacroOk, "MACRO_OK") \
    X(kMacroCancel, "MACRO_CANCLE") \
    X(kFunctionDescription1, "FUNC_KEY_DESC1") \
    X(kFunctionDescription2, "FUNC_KEY_DESC2") \
    X(kFunctionDescription3, "FUNC_KEY_DESC3") \
    X(kFunctionDescription4, "FUNC_KEY_DESC4") \
    X(kFunctionDescription5, "FUNC_KEY_DESC5") \
    X(kFunctionDescription6, "FUNC_KEY_DESC6") \
    X(kFunctionDescription7, "FUNC_KEY_DESC7") \
    X(kFunctionDescription8, "FUNC_KEY_DESC8") \
    X(kFunctionDescription9, "FUNC_KEY_DESC9") \
    X(kFunctionDescription10, "FUNC_KEY_DESC10") \
    X(kFunctionDescription11, "FUNC_KEY_DESC11") \
    /* Key assignment dialog: key button tooltips */ \
    X(kKeyPromptArrow, "KEY_PROMPT_SET") \
    X(kKeyPromptSingle, "KEY_PROMPT_SINGLE") \
    X(kKeyPromptMacro, "KEY_PROMPT_MACRO") \
    X(kKeyPromptMedia, "KEY_PROMPT_MEDIA") \
    X(kKeyPromptFunction, "KEY_PROMPT_FUNCTION") \
    /* Macro page */ \
    X(kMacroNameSetting, "MACRO_NAME_SETTING") \
    X(kMacroCycles, "MACRO_CYCLES") \
    X(kMacroCyclesPrompt, "FUNC_MACRO_CYCLES_PROMPT") \
    X(kRecordDelay, "RECORD_DELAY") \
    X(kActionRecord, "A_RECORD") \
    X(kActionDelete, "A_DELETE") \
    X(kActionClear, "A_CLEAR") \
    X(kActionTop, "A_TOP") \
    X(kActionUp, "A_UP") \
    X(kActionDown, "A_DOWN") \
    X(kActionBottom, "A_BOTTOM") \
    X(kMacroKeysHint, "MACRO_KEYS_TISHI") \
    X(kMacroActionHint, "MACRO_ACTION_TISHI") \
    X(kMacroDelayMs, "MACRO_DELAY_MS") \
    X(kMacroNewPrefix, "MACRO_NEW_PREFIX") \
    X(kMacroErrorTooMany, "MACRO_ERR_MAX") \
    X(kMacroDeleteConfirmOfKeys, "MACRO_DELETE_CONFIRM_OF_KEYS") \
    X(kMacroActionClearConfirm, "MACRO_ACTION_CLEAR_CONFIRM") \
    X(kMacroActionErrorDelayMax, "MACRO_ACTION_ERR_DELAY_MAX") \
    X(kMacroActionErrorModify, "MACRO_ACTION_ERR_MODIFY") \
    /* Macro recorder */ \
    X(kMacroActionRecord, "MACRO_ACTION_RECORD") \
    X(kMacroActionStopRecord, "MACRO_ACTION_STOP_RECORD") \
    X(kMacroActionRecordDelay, "MACRO_ACTION_RECORD_DELAY") \
    /* Profile manager */ \
    X(kProfileNew, "PROFILE_NEW") \
    X(kProfileFormatError, "PROFILE_FORMAT_ERROR") \
    X(kProfileContentError, "PROFILE_CONTENT_ERROR") \
    X(kProfileSwitchApplyPrompt, "PROFILE_SELECT_PROMPT") \
    X(kProfileSwitchWhileAssigning, "PROFILE_SEELCT_PROMPT2") \
    /* Keyboard messages */ \
    X(kMainDefaultTablePrompt, "MAIN_DEFAULT_MATRIX_PROMPT") \
    X(kMainKeyboardUnread, "MAIN_KEYBOARD_UNREAD") \
    X(kMainApplyFailed, "MAIN_APPLY_FAILED") \
    X(kMainImportFailed, "MAIN_IMPORT_FAILED") \
    X(kMainSaveFailed, "MAIN_SAVE_FAILED") \
    X(kMainExportFailed, "MAIN_EXPORT_FAILED") \
    X(kMainPromptExitApply, "MAIN_PROMPT_EXIT_APPLY") \
    X(kDeviceErrorNoKeyboard, "DEVICE_ERROR_NO_KEYBOARD") \
    X(kDeviceErrorNoAnswer, "DEVICE_ERROR_NO_ANSWER") \
    X(kDeviceErrorWrongAnswer, "DEVICE_ERROR_WRONG_ANSWER") \
    X(kDeviceErrorSendRefused, "DEVICE_ERROR_SEND_REFUSED") \
    X(kDeviceErrorUnknown, "DEVICE_ERROR_UNKNOWN") \
    X(kDeviceErrorRefused, "DEVICE_ERROR_REFUSED") \
    X(kDeviceErrorBusy, "DEVICE_ERROR_BUSY") \
    X(kDeviceErrorUnread, "DEVICE_ERROR_UNREAD") \
    X(kDeviceErrorNoProfile, "DEVICE_ERROR_NO_PROFILE") \
    X(kMacroTooLongForKeyboard, "EXTRA_MACRO_TOO_LONG") \
    X(kProfileSpaceTight, "EXTRA_PROFILE_SPACE_TIGHT") \
    X(kImportKeysNotHeld, "IMPORT_KEYS_NOT_HELD") \
    X(kImportKeyKeepsDefault, "IMPORT_KEY_KEEPS_DEFAULT") \
    X(kImportKeyDoesNothing, "IMPORT_KEY_DOES_NOTHING") \
    X(kDeviceErrorChangedElsewhere, "DEVICE_ERROR_CHANGED_ELSEWHERE") \
    X(kMainChangedElsewhere, "MAIN_CHANGED_ELSEWHERE") \
    X(kMainChangedElsewhereNothingWritten, "MAIN_CHANGED_ELSEWHERE_NOTHING_WRITTEN") \
    X(kMainChangedElsewhereKept, "MAIN_CHANGED_ELSEWHERE_KEPT") \
    X(kMainChangedElsewhereApply, "MAIN_CHANGED_ELSEWHERE_APPLY") \
    /* Key assignment dialog: without a known profile */ \
    X(kKeyAssignNoProfile, "KEY_ASSIGN_NO_PROFILE") \
    /* Main window: button menu */ \
    X(kMenuRestore, "MENU_RESTORE") \
    /* Button menu and tray menu: the session's autostart entry */ \
    X(kMenuStartAtLogin, "MENU_START_AT_LOGIN") \
    X(kStartAtLoginFailed, "START_AT_LOGIN_FAILED") \
    /* Macro page: the memory line */ \
    X(kMacroMemoryUse, "MACRO_MEMORY_USE") \
    X(kMacroMemoryTooLong, "MACRO_MEMORY_TOO_LONG") \
    X(kMacroMemoryNoNames, "MACRO_MEMORY_NO_NAMES") \
    /* Profile manager: the list */ \
    X(kProfileListName, "PROFILE_LIST_NAME") \
    X(kProfileListFolder, "PROFILE_LIST_FOLDER") \
    X(kProfileListActive, "PROFILE_LIST_ACTIVE") \
    X(kProfileRowNotOnboard, "PROFILE_ROW_NOT_ONBOARD") \
    /* Restore: the backup list */ \
    X(kBackupListCaption, "BACKUP_LIST_CAPTION") \
    X(kBackupListTaken, "BACKUP_LIST_TAKEN") \
    X(kBackupListChanges, "BACKUP_LIST_CHANGES") \
    X(kBackupListEmpty, "BACKUP_LIST_EMPTY") \
    X(kBackupListFolderUnreadable, "BACKUP_LIST_FOLDER_UNREADABLE") \
    X(kBackupListUnknown, "BACKUP_LIST_UNKNOWN") \
    X(kBackupListUnreadable, "BACKUP_LIST_UNREADABLE") \
    X(kBackupListRestore, "BACKUP_LIST_RESTORE") \
    X(kBackupListCancel, "BACKUP_LIST_CANCEL") \
    X(kBackupRestorePrompt, "BACKUP_RESTORE_PROMPT") \
    /* Restore: what a backup would change */ \
    X(kBackupSame, "BACKUP_SAME") \
    X(kBackupKeys1, "BACKUP_KEYS_1") \
    X(kBackupKeys2, "BACKUP_KEYS_2") \
    X(kBackupKeys3, "BACKUP_KEYS_3") \
    X(kBackupMacrosAdded, "BACKUP_MACROS_ADDED") \
    X(kBackupMacrosRemoved, "BACKUP_MACROS_REMOVED") \
    /* Keyboard messages: what the keyboard or the computer did not keep */ \
    X(kDeviceErrorKeysNotKept, "DEVICE_ERROR_KEYS_NOT_KEPT") \
    X(kDeviceErrorMacrosNotKept, "DEVICE_ERROR_MACROS_NOT_KEPT") \
    X(kBackupNotSaved, "BACKUP_NOT_SAVED") \
    X(kLightingSchemeNotSaved, "LIGHTING_SCHEME_NOT_SAVED")

// X(name, key) for each key of section LIGHT: the lighting panel's labels and its lamp labels.
#define ORVANTIX_LIGHT_KEYS(X) \
    X(kReportRate, "Usb") \
    X(kTitle, "Deng") \
    X(kBrightness, "Light") \
    X(kDirection, "FX") \
    X(kSpeed, "Speed") \
    X(kColour, "Color") \
    X(kBaseColour, "JColor") \
    X(kMulticolour, "DC") \
    X(kBrush, "Tool") \
    X(kLamp1, "UserDeng1") \
    X(kLamp2, "UserDeng2") \
    X(kLamp3, "UserDeng3") \
    X(kLamp4, "UserDeng4") \
    X(kLamp5, "UserDeng5") \
    X(kLamp6, "UserDeng6") \
    X(kColourPage, "Scheme") \
    X(kPaint, "Paint") \
    X(kPaintColour, "ToolPaint") \
    X(kRestoreBaseColour, "ToolBase") \
    X(kFillAllKeys, "Fill") \
    X(kAutomatic, "ColorAuto") \
    X(kMoreColours, "ColorOther")
// clang-format on

namespace orvantix::lang {

#define ORVANTIX_NAMED_KEY(name, key) inline constexpr std::string_view name = key;
namespace text {
ORVANTIX_TEXT_KEYS(ORVANTIX_NAMED_KEY)
}  // namespace text
namespace light {
ORVANTIX_LIGHT_KEYS(ORVANTIX_NAMED_KEY)
}  // namespace light
#undef ORVANTIX_NAMED_KEY

#define ORVANTIX_LISTED_KEY(name, key) key,
inline constexpr std::string_view kTextKeys[] = {ORVANTIX_TEXT_KEYS(ORVANTIX_LISTED_KEY)};
inline constexpr std::string_view kLightKeys[] = {ORVANTIX_LIGHT_KEYS(ORVANTIX_LISTED_KEY)};
#undef ORVANTIX_LISTED_KEY

}  // namespace orvantix::lang
