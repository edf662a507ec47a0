#pragma once

namespace quarrix {

// The rows of the browser's screen, which the screens over it share: the value editor
// and the jump prompt, the search run and its messages, the legend. Rows and columns
// count from 1.
constexpr int k_title_row = 1;                      // the title bar
constexpr int k_title_col = 13;                     // where the title starts
constexpr int k_file_row = 2;                       // " Current File = " and the map's path
constexpr int k_path_col = 17;                      // where the path starts
constexpr int k_map_info_row = 4;                   // " Basic MAP information:"; the file error
constexpr int k_header_row = 5, k_header_rows = 3;  // the nine header values
constexpr int k_object_row = 9;    // the object's heading, then its fields from row 10
constexpr int k_object_rows = 16;  // rows 9 to 24: blanked for another type
constexpr int k_notice_row = 12;   // the messages of opening, over an empty screen
constexpr int k_notice_col = 21;
constexpr int k_prompt_row = 19;         // the value editor's present value; the jump prompt
constexpr int k_second_prompt_row = 20;  // the value editor's new value
constexpr int k_range_row = 21;          // the bit cursor; the range of a refused value
constexpr int k_message_row = 22;        // a message until the next key
constexpr int k_note_row = 23;           // the field's note; the search run's own row
constexpr int k_legend_row = 24;         // the F2 legend
// The rows blanked after each key (20 to 24).
constexpr int k_lower_row = 20, k_lower_rows = 5;

}  // namespace quarrix
