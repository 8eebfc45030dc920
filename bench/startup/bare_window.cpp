// The toolkit's own limit: a Qt program that maps one empty window and waits.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(593, 177);
    window.show();
    return app.exec();
}
