/*
 * Builds menus, key tables, tool bars, button pictures and prompt strings as plain data and hands
 * them to the one ResourceRegistry under numbers. The helpers in the unnamed namespace only return
 * values; they reach the registry when RegisterAppResources is called. One number can serve
 * several kinds of resource: 128 is a string, a menu, a tool bar, a bitmap and a key table.
 * Command numbers tie the parts together, since a number in a menu, a tool bar, a key table and a
 * prompt stands for the same command and has to be changed in all of them.
 */
#include "frame/widgets/AppResources.h"

#include "app/ProductInfo.h"
#include "frame/widgets/AppIcons.h"
#include "platform/shell/ResourceRegistry.h"

#include <QPainter>

namespace resources {

namespace {

using MI = MenuItem;

// In the text, & marks the mnemonic and the part after \t is the shortcut shown beside the item.
// That part is display text here; keys are bound through the tables given to AddAccelerators. For
// example 43101 shows Alt+2 in the menu, and the 128 table binds Alt+2 to it, so a change of key
// touches both places.
MenuItem Cmd(int id, const char *text) {
    return MI::Command(id, QString::fromUtf8(text));
}

// Several of these numbers return in other menus, e.g. 43100 and 43002 are also in the frame's
// context menu and the document menu. They mean the same command in each place, so renumbering one
// here must reach the others.
Menu MainMenu() {
    return {
        MI::Popup(QStringLiteral("文件(&F)"),
                  {Cmd(43100, "操作环境注册 ...\tAlt+1"), Cmd(43105, "设置或更改口令"), MI::Separator(),
                   Cmd(57600, "新建(&N)\tCtrl+N"), Cmd(57601, "打开(&O)...\tCtrl+O"), MI::Separator(),
                   Cmd(43002, "计算器(D)...\tF12"), Cmd(43123, "数据关系检测..."), MI::Separator(),
                   Cmd(57606, "打印设置(&R)..."), Cmd(43124, "特殊打印设置 ..."), MI::Separator(),
                   Cmd(57665, "退出(&X)\tAlt+F4")}),
        MI::Popup(QStringLiteral("系统(&X)"),
                  {Cmd(43108, "年度文件信息 ..."), Cmd(43107, "建立新年度数据文件 ..."),
                   Cmd(43109, "年末转账..."), Cmd(43110, "设置业务月 ..."), MI::Separator(),
                   Cmd(43104, "操作员及操作权限 ..."), Cmd(43115, "查看日志 ..."), MI::Separator(),
                   Cmd(43117, "数据备份 ..."), Cmd(43118, "数据恢复 ..."), MI::Separator(),
                   Cmd(43132, "导出标准接口数据 ..."), Cmd(43131, "导入标准接口数据 ..."), MI::Separator(),
                   Cmd(43130, "SQL语言数据维护 ..."), MI::Separator(), Cmd(43113, "整理当前年度数据文件"),
                   Cmd(43114, "整理当前年度日志文件")}),
        MI::Popup(QStringLiteral("查看(&V)"),
                  {Cmd(43120, "工具栏(&T)"), Cmd(43121, "状态栏(&S)"), Cmd(43101, "模板框(&G)\tAlt+2"),
                   Cmd(43102, "信息框(&I)\tAlt+3")}),
        MI::Popup(QStringLiteral("帮助(&H)"),
                  {Cmd(57670, "帮助主题(&H)\tF1"), Cmd(57664, "关于本软件(&A)...")}),
    };
}

// The items sit inside a single titled popup, so the Menu has one entry and the commands are one
// level below it.
Menu FrameContextMenu() {
    return {MI::Popup(QStringLiteral("框架"),
                      {Cmd(43100, "操作环境注册...\tAlt+1"), MI::Separator(), Cmd(43120, "工具栏(&T)"),
                       Cmd(43121, "状态栏(&S)"), Cmd(43101, "模板框(&G)\tAlt+2"),
                       Cmd(43102, "信息框(&I)\tAlt+3"), MI::Separator(), Cmd(57670, "帮助(&H)\tF1"),
                       Cmd(43002, "计算器(D)...\tF12"), MI::Separator(), Cmd(43022, "改变框架背景图案...")})};
}

// The related inventory file of the voucher generator: its lists and its bills.
MenuItem InventoryPopup() {
    // Returned as one item and not as a Menu, because ModuleMenu nests it as a submenu among the
    // commands of 309.
    return MI::Popup(QStringLiteral("相关存货账套(&I)"),
                     {Cmd(43730, "仓库..."), Cmd(43731, "存货及类组..."), Cmd(43732, "存货期初余额..."),
                      Cmd(43733, "结算账户..."), Cmd(43743, "客户及类组..."), MI::Separator(),
                      Cmd(43734, "购货单..."), Cmd(43735, "销货单..."), Cmd(43736, "内部调拨单..."),
                      Cmd(43737, "存货领用单..."), Cmd(43738, "移库单..."), Cmd(43739, "存货损溢单..."),
                      MI::Separator(), Cmd(43741, "应付账款结算单..."), Cmd(43742, "应收账款结算单..."),
                      MI::Separator(), Cmd(43740, "出库成本计算表...")});
}

// The module menus, one per form module: the set-up commands each module brings. Commands
// whose module has not brought its dialogs yet have no handler and stay disabled.
Menu ModuleMenu(int id) {
    // Only the item list depends on the module; the popup around it is built once at the end.
    QList<MenuItem> items;
    switch (id) {
    case 309:
        items = {Cmd(43502, "会计科目(&S)..."),
                 Cmd(43503, "年初科目余额..."),
                 Cmd(43501, "外币科目设置..."),
                 Cmd(43504, "凭证分类设置..."),
                 Cmd(43715, "分录类型 ..."),
                 Cmd(43505, "分录模板..."),
                 Cmd(43119, "分录模板变量表..."),
                 Cmd(43708, "凭证生成器的数据源文件..."),
                 Cmd(43709, "凭证生成器的数据关联..."),
                 Cmd(40010, "选择当前在使用凭证生成器..."),
                 InventoryPopup(),
                 MI::Separator(),
                 Cmd(43506, "结账..."),
                 Cmd(43714, "计提固定资产折旧..."),
                 MI::Separator(),
                 Cmd(43704, "产生连续凭证号"),
                 Cmd(43202, "产生最大凭证号"),
                 Cmd(43701, "凭证复核登账\tF11"),
                 Cmd(43702, "取消凭证复核\tF11"),
                 Cmd(43706, "结转汇兑损益")};
        break;
    case 310:
        // 43501 is also in the list for 309 under another text. Both entries send the same number,
        // so the number alone does not tell which module's menu was used.
        items = {Cmd(43507, "设置账户..."), Cmd(43508, "年初账户余额..."), MI::Separator(),
                 Cmd(43501, "外币账户设置...")};
        break;
    case 311:
        items = {Cmd(43014, "指定分户账套..."),
                 Cmd(43015, "设置收支项目..."),
                 Cmd(43905, "设置收支项目关联..."),
                 Cmd(43912, "设置预算科目代码长度..."),
                 Cmd(43016, "设置“类款项”科目..."),
                 Cmd(43017, "设置“目节”科目..."),
                 Cmd(43906, "检测收支项目关联..."),
                 MI::Separator(),
                 Cmd(43911, "刷新收支表表结构"),
                 Cmd(43907, "从分户账中汇总收支表"),
                 MI::Separator(),
                 Cmd(43908, "生成收支表上报文件"),
                 Cmd(43910, "接受收支表上报数据"),
                 Cmd(43909, "检测汇总表中的分户表"),
                 MI::Separator(),
                 Cmd(43902, "设置收支表行栏类型"),
                 MI::Separator(),
                 Cmd(43903, "设置会计科目关联(&S)..."),
                 Cmd(43904, "从分户账中拷贝账..."),
                 MI::Separator(),
                 Cmd(43913, "导出统管账务环境..."),
                 Cmd(43914, "导入统管账务环境..."),
                 MI::Separator(),
                 Cmd(43915, "备份所有账套")};
        break;
    case 313:
        items = {Cmd(44102, "格式和项目 ..."), Cmd(44103, "部门和员工 ..."), Cmd(44101, "员工代码长度..."),
                 MI::Separator(), Cmd(44106, "复制往月工资信息")};
        break;
    // An unlisted number still gives a menu with its popup, only without items. A new module needs
    // a case here and its number in the loops of RegisterAppResources.
    default:
        break;
    }
    return {MI::Popup(QStringLiteral("设置(&S)"), items)};
}

// The menu of every document window (307): its file, edit and window menus, merged with the
// module's menu and the main menu's view and help menus by the form child frame.
Menu DocumentFrameMenu() {
    // Commands of the whole program, such as 43100, 57606 and 57665, keep the numbers they have in
    // MainMenu. Saving, printing and editing are listed here and not there, as they act on a
    // document.
    return {
        MI::Popup(QStringLiteral("文件(&F)"),
                  {Cmd(43100, "操作环境注册...\tAlt+1"), MI::Separator(), Cmd(57603, "保存(&S)\tCtrl+S"),
                   Cmd(57604, "另存为(&L)"), Cmd(57602, "关闭(&C)\tCtrl+F4"), MI::Separator(),
                   Cmd(43405, "文档属性(&B)..."), Cmd(43409, "保存为文本文档 ..."), MI::Separator(),
                   Cmd(57607, "打印(&P)...\tCtrl+P"), Cmd(43400, "套打(&T)\tCtrl+T"),
                   Cmd(57609, "打印预览(&V)"), Cmd(43408, "套打预览"), Cmd(57605, "打印页面设置 ..."),
                   Cmd(57606, "打印设置(&R)..."), MI::Separator(), Cmd(43002, "计算器(D)...\tF12"),
                   MI::Separator(), Cmd(57665, "退出(&X)")}),
        MI::Popup(QStringLiteral("编辑(&E)"),
                  {Cmd(57643, "撤消(&U)\tCtrl+Z"), Cmd(57644, "恢复撤消(&R)\tCtrl+Y"), MI::Separator(),
                   Cmd(57635, "剪切(&T)\tCtrl+X"), Cmd(57634, "复制(&C)\tCtrl+C"),
                   Cmd(57637, "粘贴(&P)\tCtrl+V"), MI::Separator(), Cmd(57642, "全选(&A)\tCtrl+A"),
                   MI::Separator(), Cmd(57636, "查找(&F)\tCtrl+F"), Cmd(57640, "查找下一个(&E)\tF3"),
                   Cmd(57641, "替换(&E)\tCtrl+H")}),
        MI::Popup(QStringLiteral("窗口(&W)"),
                  {Cmd(57650, "层叠(&C)"), Cmd(57651, "平铺(&T)"), Cmd(57649, "排列图标(&A)")}),
    };
}

// Plain drawn images for the tool bar: one 16x15 cell per button, in button order.
QImage ToolBarImage(const QList<int> &ids) {
    // Zeros are separators and get no cell, so they must not add to the width. The main bar has
    // ten entries, three of them zeros, which leaves seven buttons and an image of 112 by 15
    // pixels.
    int buttons = 0;
    for (int id : ids)
        buttons += id != 0;
    QImage image(16 * buttons, 15, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    int x = 0;
    for (int id : ids) {
        // Skipping before x moves on keeps the cells packed. In the main bar 57634 follows two
        // buttons and a zero, and so lands in the third cell, at x = 32.
        if (id == 0)
            continue;
        const QRect cell(x, 0, 16, 15);
        // Set again for each cell because the 57664 picture leaves a white pen behind; without
        // this 57669, the next button of the main bar, would be drawn in white.
        p.setPen(QColor(40, 40, 40));
        switch (id) {
        case 57600: // a blank page
            p.setBrush(Qt::white);
            // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
            // height. The insets leave 9 by 13 here, so the outline spans 10 by 14 pixels and ends
            // on the cell's last row.
            p.drawRect(cell.adjusted(3, 1, -4, -1));
            break;
        case 57601: // an open folder
            p.setBrush(QColor(240, 200, 80));
            p.drawRect(cell.adjusted(1, 4, -2, -2));
            break;
        case 57634: // two pages
            p.setBrush(Qt::white);
            p.drawRect(cell.adjusted(1, 1, -6, -4));
            // Drawn second so that the front page covers part of the one behind it.
            p.drawRect(cell.adjusted(5, 4, -2, -1));
            break;
        case 57637: // a clipboard
            p.setBrush(QColor(200, 160, 110));
            p.drawRect(cell.adjusted(2, 2, -3, -1));
            p.setBrush(Qt::white);
            p.drawRect(cell.adjusted(5, 5, -5, -3));
            break;
        case 43002: // a calculator
            p.setBrush(QColor(190, 190, 190));
            p.drawRect(cell.adjusted(3, 1, -4, -1));
            p.setBrush(QColor(120, 200, 120));
            p.drawRect(cell.adjusted(5, 3, -6, -9));
            break;
        case 57664: // a question mark in a circle
            p.setBrush(QColor(60, 110, 200));
            p.drawEllipse(cell.adjusted(2, 1, -3, -2));
            p.setPen(Qt::white);
            p.drawText(cell, Qt::AlignCenter, QStringLiteral("?"));
            break;
        // 57669 of the main bar comes here, and so does any other button number without a case, so
        // a new button needs its own case above to get its own picture.
        default: // an arrow with a question mark: context help
            p.drawLine(x + 2, 2, x + 2, 11);
            p.drawLine(x + 2, 2, x + 8, 8);
            p.drawText(cell.adjusted(6, 0, 0, 0), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        x += 16;
    }
    return image;
}

} // namespace

void RegisterAppResources() {
    ResourceRegistry &r = ResourceRegistry::Instance();
    r.AddString(128, ProductTitle());
    r.AddString(57344, ProductTitle()); // the application title

    r.AddMenu(128, MainMenu());
    r.AddMenu(303, FrameContextMenu());
    for (int id : {309, 310, 311, 313})
        r.AddMenu(id, ModuleMenu(id));
    r.AddMenu(307, DocumentFrameMenu());
    // The log query form's menu holds only a placeholder, which the frame drops when it merges.
    r.AddMenu(308, {Cmd(65535, "空菜单")});

    // Tool bars and accelerators of the document windows of each form module.
    ToolBar docBar;
    // A zero separates groups: this list holds eight buttons in five groups.
    docBar.ids = {57600, 57601, 0, 57634, 57637, 0, 57609, 43408, 0, 43002, 0, 57664};
    // Alt+1 to Alt+3, F6, Shift+F6 and Shift+F1 are bound in the 128 table alone. Ctrl+N, Ctrl+O,
    // Ctrl+S, F1 and F12 stand in both tables and must go on naming the same commands in each.
    const QList<Accelerator> docKeys = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), 57642}, {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
        {QKeySequence(Qt::CTRL | Qt::Key_F), 57636}, {QKeySequence(Qt::CTRL | Qt::Key_H), 57641},
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600}, {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_P), 57607}, {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
        {QKeySequence(Qt::CTRL | Qt::Key_V), 57637}, {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643}, {QKeySequence(Qt::CTRL | Qt::Key_F4), 57602},
        {QKeySequence(Qt::Key_F1), 57670},           {QKeySequence(Qt::Key_F3), 57640},
        {QKeySequence(Qt::Key_F12), 43002},
    };
    // 308 is in this list but not in the menu loop above: it shares the bar and the keys of the
    // modules, while its menu is the placeholder.
    for (int id : {308, 309, 310, 311, 313}) {
        r.AddToolBar(id, docBar);
        r.AddAccelerators(id, docKeys);
    }

    ToolBar bar;
    bar.ids = {57600, 57601, 0, 57634, 57637, 0, 43002, 0, 57664, 57669};
    r.AddToolBar(128, bar);
    // Drawn from the same list as the bar, because a picture's cell follows from its button's
    // position among the non-zero entries. A button added to or moved in bar.ids then shifts in
    // both together.
    r.AddBitmap(128, ToolBarImage(bar.ids));
    RegisterAppIcons();

    r.AddAccelerators(128, {
                               {QKeySequence(Qt::ALT | Qt::Key_1), 43100},
                               {QKeySequence(Qt::ALT | Qt::Key_2), 43101},
                               {QKeySequence(Qt::ALT | Qt::Key_3), 43102},
                               {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
                               {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
                               {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
                               {QKeySequence(Qt::Key_F1), 57670},
                               {QKeySequence(Qt::SHIFT | Qt::Key_F1), 57669},
                               {QKeySequence(Qt::Key_F12), 43002},
                               {QKeySequence(Qt::Key_F6), 57680},
                               {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},
                           });

    // Each text has two parts split by a newline, as in 57600, where the description 建立新文档 is
    // followed by the short tip 新建. The text is registered whole under the command's own number,
    // so a command number must not equal 128 or 57344, which hold the title strings.
    const struct {
        int id;
        const char *text;
    } prompts[] = {
        {43002, "调用Norvan计算器\n计算器"},
        {43100, "更换操作员或账套\n操作环境注册"},
        {43101, "显示或隐藏模板框\n模板框"},
        {43102, "显示或隐藏信息框\n信息框"},
        {43104, "对操作员及其操作员权限进行管理\n操作员管理"},
        {43105, "操作员口令更改\n口令更改"},
        {43107, "建立新年度数据文件\n建立新年度数据文件"},
        {43108, "账套信息修改\n账套信息修改"},
        {43109, "年终结转\n将上年度的相关信息结转到当前年度"},
        {43110, "设置业务月\n设置业务月"},
        {43113, "对当前数据文件进行整理、压缩\n整理数据文件"},
        {43114, "对当前日志文件进行整理、压缩\n整理日志文件"},
        {43115, "查询用户操作日志\n操作日志"},
        {57600, "建立新文档\n新建"},
        {57601, "打开一个现有文档\n打开"},
        {57606, "改变打印机及打印选项\n打印设置"},
        {57609, "按打印的样子显示文档\n打印预览"},
        {43408, "按套打的样子显示文档\n套打预览"},
        {57664, "显示程序信息，版本号和版权\n关于"},
        {57665, "退出应用程序；提示保存文档\n退出"},
        {57669, "敏感帮助\n敏感帮助"},
        {57670, "获得联机帮助\n帮助"},
    };
    // The table holds plain char pointers, so the texts are converted at run time; QStringLiteral,
    // used for the two strings after the loop, accepts only literals.
    for (const auto &p : prompts)
        r.AddString(p.id, QString::fromUtf8(p.text));
    // Copy and paste serve the documents; the tool bar still shows their tips.
    r.AddString(57634, QStringLiteral("复制被选对象并将其置于剪贴板上\n复制"));
    r.AddString(57637, QStringLiteral("插入剪贴板内容\n粘贴"));
}

} // namespace resources
