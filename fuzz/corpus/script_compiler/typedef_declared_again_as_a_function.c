/* PT is a typedef for a function type taking int, and r is declared with it; PT is then declared
   as a function taking double. */
typedef int PT(int);
PT r;
int PT(double);
int main(void) { r; return 0; }
