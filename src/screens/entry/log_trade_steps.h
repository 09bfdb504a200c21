#pragma once
// The step bar above the Log Trade form: numbered steps, a done step an emerald disc with a check
// mark and an emerald label, the others a grey ring with their number.

#include <QString>
#include <QWidget>

#include <vector>

namespace qm {

class StepBar : public QWidget
{
    Q_OBJECT
public:
    struct Step {
        QString label;
        bool done = false;
        bool operator==(const Step&) const = default;
    };

    explicit StepBar(QWidget* parent = nullptr);
    void setSteps(std::vector<Step> steps);
    const std::vector<Step>& steps() const { return steps_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Step> steps_;
};

} // namespace qm
