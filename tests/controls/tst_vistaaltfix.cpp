/*
 * Tests TVistaAltFix, which keeps one watcher per form passed to idlePass and drops the watchers
 * of forms missing from a later pass. When a watched form receives the update-UI-state event, its
 * watcher only sets NeedRepaint, and the form is repainted at the next idle pass. PaintCounter
 * counts a widget's paint events through an event filter without consuming them. A fix constructed
 * with true as its second argument is active; one constructed with only an owner is not, and
 * creates no watchers.
 */
#include "TestEnvironment.h"

#include "controls/TVistaAltFix.h"

#include <QLabel>

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The filter is installed in the constructor, so paints that happen before the counter exists
    // are never counted.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on to the widget, so counting does not change what gets
        // painted.
        return false;
    }
};

class TestVistaAltFix : public QObject
{
    Q_OBJECT
private:
    // Collects the forms in the order fix.watchers() yields them, so the comparisons below check
    // order as well as membership.
    static QList<const QWidget*> watchedForms(const TVistaAltFix& fix)
    {
        QList<const QWidget*> forms;
        for (const auto& watcher : fix.watchers())
            forms.append(watcher->form());
        return forms;
    }

private Q_SLOTS:
    void inactiveHereAndWatchesNothing()
    {
        QObject owner;
        // Without the second argument the fix is inactive, so idlePass must create no watcher.
        TVistaAltFix fix(&owner);
        QVERIFY(!fix.isActive());
        QWidget form;
        fix.idlePass({&form});
        QVERIFY(fix.watchers().empty());
    }

    void watchesNewFormsAndForgetsClosedOnes()
    {
        TVistaAltFix fix(nullptr, true);
        QWidget first;
        auto second = std::make_unique<QWidget>();
        fix.idlePass({&first, second.get()});
        QCOMPARE(watchedForms(fix), (QList<const QWidget*>{&first, second.get()}));

        // The same forms in reverse order leave the watchers as {first, second}: existing watchers
        // keep their place and do not follow the order of the list.
        fix.idlePass({second.get(), &first});
        QCOMPARE(watchedForms(fix), (QList<const QWidget*>{&first, second.get()}));

        QWidget third;
        // second is destroyed before the pass, so the pass with {first, third} drops its watcher
        // and appends a new one for third.
        second.reset();
        fix.idlePass({&first, &third});
        QCOMPARE(watchedForms(fix), (QList<const QWidget*>{&first, &third}));
        // A new watcher starts marked Used and with no repaint pending.
        QVERIFY(fix.watcherFor(&third)->Used);
        QVERIFY(!fix.watcherFor(&third)->NeedRepaint);

        fix.idlePass({&third});
        QCOMPARE(watchedForms(fix), (QList<const QWidget*>{&third}));
    }

    void cueChangeRepaintsTheFormOnceAtTheNextIdlePass()
    {
        TVistaAltFix fix(nullptr, true);
        QWidget form;
        auto* label = new QLabel("&Name", &form);
        form.resize(200, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fix.idlePass({&form});
        QCoreApplication::processEvents();
        // The counters are installed only after the show and the first idle pass have settled, so
        // they count only paints caused by the cue change.
        PaintCounter formPaints(&form);
        PaintCounter labelPaints(label);

        QEvent cueChange(TFormObj::updateUiStateEventType());
        QCoreApplication::sendEvent(&form, &cueChange);
        QVERIFY(fix.watcherFor(&form)->NeedRepaint);
        QCoreApplication::processEvents();
        // No paint yet, because the cue change only sets NeedRepaint and the repaint waits for the
        // next idle pass.
        QCOMPARE(formPaints.paints, 0);

        fix.idlePass({&form});
        QVERIFY(!fix.watcherFor(&form)->NeedRepaint);
        QCoreApplication::processEvents();
        const int paintsAfterChange = formPaints.paints;
        QVERIFY(paintsAfterChange > 0);
        // The child label is painted too, so the repaint covers the form's children.
        QVERIFY(labelPaints.paints > 0);

        fix.idlePass({&form});
        QCoreApplication::processEvents();
        // A further pass with no new cue change adds no paints, because the previous pass cleared
        // the flag.
        QCOMPARE(formPaints.paints, paintsAfterChange);
    }

    void watcherStopsWatchingWhenDropped()
    {
        TVistaAltFix fix(nullptr, true);
        QWidget form;
        fix.idlePass({&form});
        // The empty pass drops the watcher, so the cue change below reaches no watcher and the
        // watcher created by the next pass has no repaint pending.
        fix.idlePass({});
        QVERIFY(fix.watchers().empty());
        QEvent cueChange(TFormObj::updateUiStateEventType());
        QCoreApplication::sendEvent(&form, &cueChange);
        fix.idlePass({&form});
        QVERIFY(!fix.watcherFor(&form)->NeedRepaint);
    }
};

TESSALY_TEST_MAIN(TestVistaAltFix)
#include "tst_vistaaltfix.moc"
