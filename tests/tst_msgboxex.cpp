// The question dialog's button sets, icons and answer codes, and the save question.
#include "DialogAnswerer.h"
#include "MsgBoxEx.h"

#include <QtTest>

using namespace aberly;

class TestMsgBoxEx : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void saveQuestion();
};

// Each row pairs a button set and icon choice with the button names and QMessageBox icon the
// dialog should show, the button to press, and the answer expected. For example,
// SaveDontSaveCancel pressed on "Don't Save" gives Answer::No, and "Save" gives Answer::Yes.
void TestMsgBoxEx::answers_data() {
    QTest::addColumn<Buttons>("buttonSet");
    QTest::addColumn<Icon>("iconChoice");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<Answer>("answer");
    const QStringList save{"Save", "Don't Save", "Cancel"};
    // The icon column holds the int of a QMessageBox::Icon, so the test can compare it directly
    // with int(box->icon()).
    const int note = int(QMessageBox::Information);
    QTest::newRow("save") << Buttons::SaveDontSaveCancel << Icon::Note << save << note << "Save"
                          << Answer::Yes;
    QTest::newRow("don't save") << Buttons::SaveDontSaveCancel << Icon::Note << save << note
                                << "Don't Save" << Answer::No;
    QTest::newRow("save cancel") << Buttons::SaveDontSaveCancel << Icon::Note << save << note
                                 << "Cancel" << Answer::Cancel;
    QTest::newRow("ok") << Buttons::OkCancel << Icon::Question << QStringList{"OK", "Cancel"}
                        << int(QMessageBox::Question) << "OK" << Answer::Ok;
    QTest::newRow("cancel") << Buttons::OkCancel << Icon::Question << QStringList{"OK", "Cancel"}
                            << int(QMessageBox::Question) << "Cancel" << Answer::Cancel;
    QTest::newRow("yes") << Buttons::YesNo << Icon::None << QStringList{"Yes", "No"}
                         << int(QMessageBox::NoIcon) << "Yes" << Answer::Yes;
    QTest::newRow("no") << Buttons::YesNo << Icon::None << QStringList{"Yes", "No"}
                        << int(QMessageBox::NoIcon) << "No" << Answer::No;
    QTest::newRow("ignore") << Buttons::AbortRetryIgnore << Icon::Stop
                            << QStringList{"Abort", "Retry", "Ignore"} << int(QMessageBox::Critical)
                            << "Ignore" << Answer::Ignore;
    QTest::newRow("retry") << Buttons::RetryCancel << Icon::Caution
                           << QStringList{"Retry", "Cancel"} << int(QMessageBox::Warning) << "Retry"
                           << Answer::Retry;
    // A set of one button still gets an answer: OK alone gives Answer::Ok.
    QTest::newRow("only ok") << Buttons::Ok << Icon::None << QStringList{"OK"}
                             << int(QMessageBox::NoIcon) << "OK" << Answer::Ok;
}

// The handler is registered before MsgBoxEx is called, so it is ready when the dialog appears. It
// records the dialog's buttons and icon, then presses the row's button, and that press decides the
// answer MsgBoxEx returns.
void TestMsgBoxEx::answers() {
    QFETCH(Buttons, buttonSet);
    QFETCH(Icon, iconChoice);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, press);
    QStringList seen;
    // -1 is not a QMessageBox::Icon value, so if the handler never runs, the icon comparison
    // fails.
    int seenIcon = -1;
    whenDialogAppears([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        for (QAbstractButton* b : box->buttons())
            seen << b->text().remove(QLatin1Char('&'));
        seenIcon = int(box->icon());
        clickButton(w, press);
    });
    const Answer answer = MsgBoxEx(QStringLiteral("Question?"), QStringLiteral("More."), buttonSet,
                                   iconChoice, nullptr);
    QTEST(answer, "answer");
    // Both lists are sorted, so the test checks which buttons exist and not the order the dialog
    // lays them out in.
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(seenIcon, icon);
}

// The save question names the document in its text, warns that unsaved changes are lost, and must
// be modal to its parent window only. Pressing "Don't Save" maps to Answer::No.
void TestMsgBoxEx::saveQuestion() {
    // The dialog gets a real, shown parent window, so window modality has a window to apply to.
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
    QCOMPARE(SaveChangesDialog(&window, QStringLiteral("Default_500A")), Answer::No);
    QCOMPARE(text,
             QStringLiteral("Do you want to save changes to \"Default_500A\" before closing?"));
    QCOMPARE(info, QStringLiteral("If you don't save, your changes will be lost."));
    QCOMPARE(modality, Qt::WindowModal);
}

QTEST_MAIN(TestMsgBoxEx)
#include "tst_msgboxex.moc"
