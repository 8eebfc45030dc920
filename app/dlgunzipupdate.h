#pragma once
// The update dialog: the one form of the program, built from its stored description.
#include "vorn/archive/zipmaster.h"
#include "vorn/forms/controls.h"
#include "vorn/forms/form.h"
#include "vorn/forms/opendialog.h"
#include "vorn/rtl/units.h"
#include "vorn/table/apollotable.h"

#include <QByteArray>

class Tdfunzipupdate : public vorn::forms::TForm {
    Q_OBJECT
    Q_PROPERTY(vorn::forms::TButton* OKBtn MEMBER OKBtn)
    Q_PROPERTY(vorn::forms::TButton* CancelBtn MEMBER CancelBtn)
    Q_PROPERTY(vorn::forms::TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(vorn::forms::TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(vorn::archive::TZipMaster* ZipMaster1 MEMBER ZipMaster1)
    Q_PROPERTY(vorn::forms::TButton* btnfile MEMBER btnfile)
    Q_PROPERTY(vorn::forms::TEdit* editfile MEMBER editfile)
    Q_PROPERTY(vorn::forms::TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(vorn::forms::TOpenDialog* OpenDialog1 MEMBER OpenDialog1)
    Q_PROPERTY(vorn::forms::TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(vorn::forms::TEdit* editdir MEMBER editdir)
    Q_PROPERTY(vorn::table::TApolloTable* ctl MEMBER ctl)

public:
    using TForm::TForm;

    vorn::forms::TButton* OKBtn = nullptr;
    vorn::forms::TButton* CancelBtn = nullptr;
    vorn::forms::TLabel* Label1 = nullptr;
    vorn::forms::TLabel* Label2 = nullptr;
    vorn::archive::TZipMaster* ZipMaster1 = nullptr;
    vorn::forms::TButton* btnfile = nullptr;
    vorn::forms::TEdit* editfile = nullptr;
    vorn::forms::TLabel* Label3 = nullptr;
    vorn::forms::TOpenDialog* OpenDialog1 = nullptr;
    vorn::forms::TLabel* Label4 = nullptr;
    vorn::forms::TEdit* editdir = nullptr;
    vorn::table::TApolloTable* ctl = nullptr;

    Q_INVOKABLE void OKBtnClick(QObject* Sender);
    Q_INVOKABLE void btnfileClick(QObject* Sender);
    Q_INVOKABLE void CancelBtnClick(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
};

extern Tdfunzipupdate* dfunzipupdate;

namespace dlgunzipupdate {

// The folder the installation keeps its update archives in, as the control table names it.
const QByteArray& updateFolder();
// For tests only: stands in for reading the control table.
void setUpdateFolderForTests(const QByteArray& value);

// The file-open dialog's starting folder for an update folder: without one trailing separator,
// unless that separator follows a colon (a drive root) or is all there is.
QByteArray initialFolder(const QByteArray& folder);


extern const vorn::rtl::Unit unit;

} // namespace dlgunzipupdate
