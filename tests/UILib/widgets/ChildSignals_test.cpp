#include "ChildSignals.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A form that keeps its field's text when an edit ends, and cuts its
// children's signals as it is destroyed.
class NameForm : public QWidget
{
public:
    explicit NameForm(QString* kept) : kept_(kept)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(new QLineEdit(this));
        connect(field, &QLineEdit::editingFinished, this, [this] { *kept_ = field->text(); ++ends; });
    }
    ~NameForm() override
    {
        ChildSignals::endEditAndCutFrom(this);
        *endsAtDestruction = ends;
    }
    QLineEdit* field = nullptr;
    int ends = 0;
    int* endsAtDestruction = nullptr;

private:
    QString* kept_;
};

}  // namespace

// A window destroyed while its field holds the focus and a typed name: the
// edit ends while the form is whole and the name is kept; nothing of the form
// is called once its destruction has gone past its own part.
TEST(ChildSignals, AnEditInProgressEndsBeforeTheOwnerGoesAndNothingReachesItAfter)
{
    QString kept;
    int endsAtDestruction = -1;
    auto form = std::make_unique<NameForm>(&kept);
    form->endsAtDestruction = &endsAtDestruction;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    form->field->setFocus();
    QTRY_VERIFY(form->field->hasFocus());
    QTest::keyClicks(form->field, QStringLiteral("Trip"));
    EXPECT_TRUE(kept.isEmpty());
    form.reset();
    EXPECT_EQ(kept, QStringLiteral("Trip"));
    // The edit ended once, inside the destructor's own part.
    EXPECT_EQ(endsAtDestruction, 1);
}
