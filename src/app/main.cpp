#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quellmark");
    QApplication::setApplicationVersion(QM_VERSION);

    QMainWindow window;
    window.setObjectName("main");
    window.setWindowTitle("Quellmark");
    window.resize(1280, 820);
    window.setMinimumSize(980, 720);
    auto* content = new QWidget(&window);
    content->setStyleSheet("background-color: #09090b;");
    window.setCentralWidget(content);
    window.show();
    return QApplication::exec();
}
