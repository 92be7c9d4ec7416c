# Expectation manifest, Gherkin form. One row per defect that was applied.
# Damage that was ordered and not applied is not here, because there is nothing
# in the dataset for a test to send. The canonical manifest beside this file
# carries those entries with the reason for each.
Examples:
| row | field | mutator                               | expectation |
| 3   | pesel | L3.checksum.off_by_one                | rejection   |
| 7   | a\|b  | L2.string.empty                       | acceptance  |
| 13  | line\nend | REV.name.apostrophe                   | acceptance  |
# 3 applied, 2 ordered and not applied.
# 1 more were applied and are not here, because they expect the application to take the value and say something about it, which is knowledge about one application rather than about the data. The canonical manifest carries them.
