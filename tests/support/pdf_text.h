#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

// What a printed PDF says, read by poppler's tools rather than by the code
// that drew it.

// The text of its pages as laid out ("pdftotext -layout").
inline std::string pdf_text(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return pdftotext.readAllStandardOutput().toStdString();
}

// Its number of pages; -1 when it cannot be read.
inline int pdf_pages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}
