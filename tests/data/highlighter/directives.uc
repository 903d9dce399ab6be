#exec OBJ LOAD FILE=..\Textures\Foo.utx PACKAGE=Foo
  #exec TEXTURE IMPORT NAME=Bar FILE=Bar.pcx // part of the directive
var int A; #after code "and an open string
x = "#not a directive"; y = '#name'; // #comment
/* #in a comment */ #after a comment
#
$dollar ident$dollar a$1 ?x ? $ _$_
a->b a::b a...b a..b a.b a....b a:::b a-->b a-=b a--b a->>b
a>>>b a>>>=b a>>=b a>>b a>=b a>b a<<=b a<<<b
a,b @c a?b:c
0xAB 0x1F 255u 1.5e3 1.0e+5 3-4 10L 1..2 1.e5 9Ff 7UL 0Xx.Ee
"plain" "back\slash" "esc\"aped" "end\" x" """triple" "" """ "open \
'Name' 'It\'s' 'a"b' "a'b" 'open \
/*/ after /*/ x /**/ y /*** z */ w /* a */ b */ c
/* open comment
next line is code */ var
/** open documentation
  * on the next line */ var
