// The question dialog's button sets, icons and answer codes, and the save question.
#include "DialogAnswerer.h"
#include "MsgBoxEx.h"

#include <QtTest>

class TestMsgBoxEx : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void saveQuestion();
};

void TestMsgBoxEx::answers_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("answer");
    const QStringList save{"Save", "Don't Save", "Cancel"};
    QTest::newRow("70 save") << 70 << save << int(QMessageBox::Information) << "Save" << 6;
    QTest::newRow("70 don't save")
        << 70 << save << int(QMessageBox::Information) << "Don't Save" << 7;
    QTest::newRow("70 cancel") << 70 << save << int(QMessageBox::Information) << "Cancel" << 2;
    QTest::newRow("33 ok") << 33 << QStringList{"OK", "Cancel"} << int(QMessageBox::Question)
                           << "OK" << 1;
    QTest::newRow("33 cancel") << 33 << QStringList{"OK", "Cancel"} << int(QMessageBox::Question)
                               << "Cancel" << 2;
    QTest::newRow("4 yes") << 4 << QStringList{"Yes", "No"} << int(QMessageBox::NoIcon) << "Yes"
                           << 6;
    QTest::newRow("4 no") << 4 << QStringList{"Yes", "No"} << int(QMessageBox::NoIcon) << "No" << 7;
    QTest::newRow("2 ignore") << 2 + 16 << QStringList{"Abort", "Retry", "Ignore"}
                              << int(QMessageBox::Critical) << "Ignore" << 5;
    QTest::newRow("5 retry") << 5 + 48 << QStringList{"Retry", "Cancel"}
                             << int(QMessageBox::Warning) << "Retry" << 4;
    QTest::newRow("0 ok") << 0 << QStringList{"OK"} << int(QMessageBox::NoIcon) << "OK" << 1;
}

void TestMsgBoxEx::answers() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, press);
    QStringList seen;
    int seenIcon = -1;
    whenDialogAppears([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        for (QAbstractButton* b : box->buttons())
            seen << b->text().remove(QLatin1Char('&'));
        seenIcon = int(box->icon());
        clickButton(w, press);
    });
    const int answer =
        MsgBoxEx(QStringLiteral("Question?"), QStringLiteral("More."), style, nullptr);
    QTEST(answer, "answer");
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(seenIcon, icon);
}

void TestMsgBoxEx::saveQuestion() {
    QWidget window;
    window.show();
    QString text, info;
    Qt::WindowModality modality = Qt::NonModal;
    whenDialogAppears([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        text = box->text();
        info = box->informativeText();
        modality = box->windowModality();
        clickButton(w, QStringLiteral("Don't Save"));
    });
    QCOMPARE(SaveChangesDialog(&window, QStringLiteral("Default_500A")), 7);
    QCOMPARE(text,
             QStringLiteral("Do you want to save changes to \"Default_500A\" before closing?"));
    QCOMPARE(info, QStringLiteral("If you don't save, your changes will be lost."));
    QCOMPARE(modality, Qt::WindowModal);
}

QTEST_MAIN(TestMsgBoxEx)
#include "tst_msgboxex.moc"
