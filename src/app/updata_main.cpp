// The updater of the packaged program. The version check hands over to it
// when the update server publishes another version; an installed program is
// brought up to date by the system's package manager, so this only tells the
// user so, and ends.

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString package = QStringLiteral(XINGHE_PACKAGE_NAME);
    QMessageBox box(QMessageBox::Information, QStringLiteral("星河 - 财务端"),
                    QStringLiteral("星河 - 财务端有新版本发布，本机的版本是 %1。")
                        .arg(QStringLiteral(XINGHE_VERSION)),
                    QMessageBox::Ok);
    box.setInformativeText(
        QStringLiteral("本机的程序由系统的软件包管理器安装，请用它更新：打开“软件更新”"
                       "安装更新，或在终端中执行\n\n"
                       "    sudo apt update\n"
                       "    sudo apt install --only-upgrade %1\n\n"
                       "更新后请重新打开本程序。如果更新中没有新版本，请联系门店的系统管理员。")
            .arg(package));
    box.exec();
    return 0;
}
