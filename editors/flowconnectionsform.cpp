#include "editors/flowconnectionsform.h"

#include "editors/selectflowform.h"
#include "editors/valueeditorform.h"

#include <QCheckBox>

FlowChoice chooseflow(QWidget* owner, const FlowFilter& filter)
{
    TSelectFlowForm form(owner);
    form.flowkind = filter.flowkind;
    form.regionfilter = filter.region;
    form.GoodsCheckBox->setChecked(filter.goods);
    form.WastesCheckBox->setChecked(filter.wastes);
    form.CutOffCheckBox->setChecked(filter.cutoffflows);
    if (form.exec() != QDialog::Accepted || form.selectedflow == 0) return {};
    return {form.selectedkind, form.selectedflow, form.selectedsuffix};
}

ConnectionDialogs connectiondialogs(QWidget* owner, ShowEntry show)
{
    return {[owner](const FlowFilter& filter) { return chooseflow(owner, filter); },
            [owner](ValueEditorFields& fields) { return editvalue(fields, owner); }, std::move(show)};
}
