#include "app/application.h"
#include "store/process_start.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qm::tuneMemoryAllocator(argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("quellmark.app"));
    QApplication::setDesktopFileName(QStringLiteral("com.quellmark.desktop"));

    qm::Application quellmark;
    return QApplication::exec();
}
