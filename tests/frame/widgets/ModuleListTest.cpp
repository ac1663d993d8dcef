// Document templates of the module descriptors end in the shell's document manager.
#include "app/TqDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/DocTemplate.h"

#include <gtest/gtest.h>

namespace {

class TemplatedModule : public CTqDataType {
public:
    void InitTemplates() override {
        m_nModuleNo = 9;
        AddDocTemplate(new platform::DocTemplate(500, nullptr, nullptr, nullptr));
        AddDocTemplate(new platform::DocTemplate(501, nullptr, nullptr, nullptr)); // listed once all the same
        CTqDataType::InitTemplates();
    }
};

} // namespace

TEST(ModuleListTest, TemplatesGoToTheDocumentManagerAndTheModuleIsListedOnce) {
    CTqhsWinApp app;
    app.SetDataTypeFactories({[] { return std::make_unique<TemplatedModule>(); }});
    app.CreateDataTypes();
    EXPECT_EQ(app.GetDataTypes().size(), 1);
    ASSERT_EQ(app.DocTemplates().size(), 2);
    EXPECT_EQ(app.DocTemplates()[0]->ResourceId(), 500);
    EXPECT_EQ(platform::GetShellApp(), &app);
}
