/* vv starts as int 7, is redeclared as double, then given 1.5 next to an initialiser with no
   expression, and is then incremented. */
int vv = 7;
%%
double vv;
%%
double vv = 1.5; int bad = ;
%%
vv = vv + 1;
