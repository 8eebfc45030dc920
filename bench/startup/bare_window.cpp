// The toolkit's own limit: a Qt program that maps one empty window and waits. With --controls it
// maps the same window with the dialog's nine controls, texts and font built by hand, which shows
// what the text and the controls alone cost.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    const bool controls = argc > 1 && std::strcmp(argv[1], "--controls") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(593, 177);
    if (controls) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(8);
        window.setFont(font);
        const char* labels[] = {
            "This option will unzip the files included in VORN updates sent via email from time to time.",
            "The file is of the form vorn567a.zip where \"5.67\" would be the version and \"a\" the revision",
            "The file must be located in a directory that is accessible from the Citrix server. ie it can "
            "NOT be on the local c: drive",
            "Target directory"};
        int y = 6;
        for (const char* text : labels)
            (new QLabel(QString::fromLatin1(text), &window))->move(4, y += 24);
        int x = 7;
        for (const char* text : {"Unzip", "Cancel", "Update file"})
            (new QPushButton(QString::fromLatin1(text), &window))->move(x += 80, 145);
        (new QLineEdit(&window))->setGeometry(91, 82, 487, 21);
        (new QLineEdit(QStringLiteral("c:\\vorn"), &window))->setGeometry(92, 107, 159, 21);
    }
    window.show();
    return app.exec();
}
