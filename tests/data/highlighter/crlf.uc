class A;
/* open
  still */ var int B;

"unterminated
last // line
