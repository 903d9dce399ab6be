1.0e+5 255u 0x1F 0xdeadBEEF 3-4 10L 1..2 1.5
"plain" "with \"escape\" inside" "back\\slash" ""
"""triple quote rule" "" "unterminated /* string
'Name' 'It\'s' 'unterminated name
"tab	here" 'a"b' "a'b"
