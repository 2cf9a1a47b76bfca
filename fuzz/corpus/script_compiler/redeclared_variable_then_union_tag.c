/* Int n, addressed by r, sits beside a union tag n, which lives in the tag namespace; main names
   r. */
int n;
int *r = &n;
union n { int m; char c; };
int main(void) {
    r;
    return 0;
}
