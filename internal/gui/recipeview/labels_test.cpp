/*
 * Checks the preview descriptions without a window: row counts, cell texts, column widths and the
 * empty cases. Tables come from tableOf and text is measured by a fixed-width function, so
 * expected sizes can be worked out by hand. Whole previews are compared through Dump, which makes
 * these tests depend on its exact spacing and on the English wording.
 */
#include "internal/gui/recipeview/labels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vesk::recipeview {
namespace {

using ::testing::HasSubstr;

// Every character 8 wide.
float eight(std::string_view t) { return 8.0F * static_cast<float>(t.size()); }

// Each cell holds its row number as text. The total is passed apart from the row count, so a table
// can claim more rows than it carries, as a cut sample does.
produce::Table tableOf(std::vector<std::string> columns, size_t rows, int64_t total) {
  produce::Table t;
  t.Entity = "order";
  t.Columns = std::move(columns);
  for (size_t r = 0; r < rows; ++r) t.Rows.push_back(std::vector<std::string>(t.Columns.size(), std::to_string(r)));
  t.Total = total;
  return t;
}

TEST(Preview, RowsShownCountsOrCuts) {
  const i18n::Catalogue text = *i18n::English();
  struct Case {
    size_t rows;
    int64_t total;
    const char* said;
  };
  for (const Case& c : {Case{10, 50, "showing 10 of 50 rows"}, Case{7, 7, "7 rows"}, Case{1, 1, "1 row"},
                        Case{0, 0, "0 rows"}, Case{10, 11, "showing 10 of 11 rows"}}) {
    EXPECT_EQ(rowsShown(text, tableOf({"id"}, c.rows, c.total)), c.said);
  }
}

TEST(Preview, AParentOutsideTheSampleIsSaid) {
  const i18n::Catalogue text = *i18n::English();
  auto t = tableOf({"id", "note", "customer_id"}, 2, 2);
  t.ParentColumn = 2;
  // An empty parent cell is the unknown one, while the "7" in the next row is shown as it stands.
  t.Rows[0][2] = "";
  t.Rows[1][2] = "7";
  EXPECT_EQ(cellText(text, t, 0, 2), "not in this preview");
  EXPECT_EQ(cellText(text, t, 0, 1), "0");
  EXPECT_EQ(cellText(text, t, 1, 2), "7");
  // Past the row or the table: nothing.
  EXPECT_EQ(cellText(text, t, 1, 3), "");
  EXPECT_EQ(cellText(text, t, 2, 0), "");
}

TEST(Preview, ColumnWidthsFitTheirContentBetweenTheBounds) {
  const i18n::Catalogue text = *i18n::English();
  auto t = tableOf({"id", "a_rather_long_column", "note"}, 3, 3);
  // 300 characters at 8 each measure 2400, far past the upper bound of 320.
  t.Rows[1][2] = std::string(300, 'x');
  produce::Sample sample;
  sample.Tables = {t};
  // In field order: cell height 16, tight 8, row gap 8. Bar and ring room stay 0, so they add
  // nothing to the strut.
  const Previewing p{text, sample, eight, 16, 8, 8};
  // "id" needs 2 x 8 + 8 = 24 and is raised to the lower bound.
  EXPECT_EQ(widthOf(p, t, 0), ColumnNarrowest);
  EXPECT_EQ(widthOf(p, t, 1), 20 * 8 + 8);
  EXPECT_EQ(widthOf(p, t, 2), ColumnWidest);
  const Blocks blocks = preview(p);
  ASSERT_EQ(blocks.size(), 1u);
  const Block& table = blocks[0].inner.at(1);
  EXPECT_EQ(table.kind, Block::Kind::Table);
  // Header and three rows, "tight" apart: 3 x 16 + 16 + 2 x 8.
  EXPECT_EQ(table.strut, 80);
}

TEST(Preview, EmptyTablesAndTextFiles) {
  const i18n::Catalogue text = *i18n::English();
  produce::Sample sample;
  // The first table has neither columns nor rows but a total of 5, which shows that the missing
  // fields are named first and that the head still counts as cut.
  sample.Tables = {tableOf({}, 0, 5), tableOf({"id"}, 0, 0)};
  EXPECT_EQ(Dump(preview({text, sample, eight, 16, 8})),
            "column tight\n"
            "  row tight\n"
            "    strong \"order\"\n"
            "    secondary \"showing 0 of 5 rows\"\n"
            "  paragraph \"This entity has no fields, so its file would have no columns.\"\n"
            "column tight\n"
            "  row tight\n"
            "    strong \"order\"\n"
            "    secondary \"0 rows\"\n"
            "  paragraph \"This table would have no rows, because the recipe asks for none.\"\n");
  produce::Sample json;
  json.Files = {{"data.json", "{\"order\": []}\n"}};
  EXPECT_EQ(Dump(preview({text, json, eight, 16, 8})),
            "paragraph \"Only CSV is shown as a table, so this file is shown as it would be written.\"\n"
            "column tight\n"
            "  strong \"data.json\"\n"
            "  mono \"{\"order\": []}\n\"\n");
  // With tables the files are not shown again as text.
  sample.Files = json.Files;
  // The same sample as above, now with files too: one table, even an empty one, is enough to keep
  // the text form away.
  EXPECT_THAT(Dump(preview({text, sample, eight, 16, 8})), ::testing::Not(HasSubstr("data.json")));
}

}  // namespace
}  // namespace vesk::recipeview
