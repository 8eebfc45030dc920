#pragma once
// The file-open dialog component: Qt's own file dialog (never the desktop's native one, so that it
// behaves the same everywhere), run modally through runModal().
#include "vorn/component/component.h"

#include <climits>

namespace vorn::forms {

class TOpenDialog : public component::TComponent {
    Q_OBJECT
public:
    enum TOpenOption {
        ofReadOnly = 1 << 0,
        ofOverwritePrompt = 1 << 1,
        ofHideReadOnly = 1 << 2,
        ofNoChangeDir = 1 << 3,
        ofShowHelp = 1 << 4,
        ofNoValidate = 1 << 5,
        ofAllowMultiSelect = 1 << 6,
        ofExtensionDifferent = 1 << 7,
        ofPathMustExist = 1 << 8,
        ofFileMustExist = 1 << 9,
        ofCreatePrompt = 1 << 10,
        ofShareAware = 1 << 11,
        ofNoReadOnlyReturn = 1 << 12,
        ofNoTestFileCreate = 1 << 13,
        ofNoNetworkButton = 1 << 14,
        ofNoLongNames = 1 << 15,
        ofOldStyleDialog = 1 << 16,
        ofNoDereferenceLinks = 1 << 17,
        ofEnableIncludeNotify = 1 << 18,
        ofEnableSizing = 1 << 19,
        ofDontAddToRecent = 1 << 20,
        ofForceShowHidden = 1 << 21
    };
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
    Q_FLAG(TOpenOptions)
    enum TOpenOptionEx { ofExNoPlacesBar = 1 };
    Q_DECLARE_FLAGS(TOpenOptionsEx, TOpenOptionEx)
    Q_FLAG(TOpenOptionsEx)

private:
    Q_PROPERTY(QString Filter MEMBER filter)
    Q_PROPERTY(int FilterIndex MEMBER filterIndex)
    Q_PROPERTY(QString DefaultExt MEMBER defaultExt)
    Q_PROPERTY(QString InitialDir MEMBER initialDir)
    Q_PROPERTY(QString FileName MEMBER fileName)
    Q_PROPERTY(QString Title MEMBER title)
    Q_PROPERTY(TOpenOptions Options READ getOptions WRITE setOptions)
    Q_PROPERTY(TOpenOptionsEx OptionsEx READ getOptionsEx WRITE setOptionsEx)
    Q_PROPERTY(int HelpContext MEMBER helpContext)
    Q_PROPERTY(vorn::component::TNotifyEvent OnShow MEMBER onShow)
    Q_PROPERTY(vorn::component::TNotifyEvent OnClose MEMBER onClose)
    Q_PROPERTY(vorn::component::TNotifyEvent OnCanClose MEMBER onCanClose)
    Q_PROPERTY(vorn::component::TNotifyEvent OnFolderChange MEMBER onFolderChange)
    Q_PROPERTY(vorn::component::TNotifyEvent OnSelectionChange MEMBER onSelectionChange)
    Q_PROPERTY(vorn::component::TNotifyEvent OnTypeChange MEMBER onTypeChange)
    Q_PROPERTY(vorn::component::TNotifyEvent OnIncludeItem MEMBER onIncludeItem)

public:
    // The room the dialog gives the chosen path, in bytes, the terminating zero included: the
    // system's own limit for a path.
    static constexpr int MaxPath = PATH_MAX;

    Q_INVOKABLE explicit TOpenDialog(vorn::component::TComponent* owner);
    TOpenOptions getOptions() const { return options; }
    void setOptions(TOpenOptions v) { options = v; }
    TOpenOptionsEx getOptionsEx() const { return optionsEx; }
    void setOptionsEx(TOpenOptionsEx v) { optionsEx = v; }

    // Runs the dialog modally; true when the user confirmed a file. Then fileName holds its full path
    // and filterIndex the pair selected last; otherwise both are as they were.
    bool execute();

    QString filter;
    int filterIndex = 1;
    QString defaultExt, initialDir, fileName, title;
    TOpenOptions options = TOpenOptions(ofHideReadOnly | ofEnableSizing);
    TOpenOptionsEx optionsEx;
    int helpContext = 0;
    // OnCanClose and OnIncludeItem are kept for the description only: a notify event can neither
    // veto a close nor filter an item.
    component::TNotifyEvent onShow, onClose, onCanClose, onFolderChange, onSelectionChange, onTypeChange,
        onIncludeItem;
};

} // namespace vorn::forms

Q_DECLARE_OPERATORS_FOR_FLAGS(vorn::forms::TOpenDialog::TOpenOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(vorn::forms::TOpenDialog::TOpenOptionsEx)
