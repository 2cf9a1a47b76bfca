/* Texts define, undefine and redefine macros, and m sums M1, M2 and M3 as they stand when its text
   is read. */
#define M1 1
#define M2 2
#define M3 3
%%
#undef M1
#define N1 10
#define N2 20
int bad = ;
%%
#ifdef N1
int n1 = N1;
#endif
int m = M1 + M2 + M3;
%%
#undef M2
#define M2 22
#undef N1
