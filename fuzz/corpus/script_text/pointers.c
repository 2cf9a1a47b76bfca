/* Fills a through p for i from 0 to 4, copies a literal into a three-byte block, resizes that
   block to 100 bytes, frees it and returns a[3]. */
int main(void) {
    int a[4]; int *p = a; char *s = malloc(3); int i;
    for (i = 0; i <= 4; i++) p[i] = i;
    strcpy(s, "too long for it");
    s = realloc(s, 100);
    free(s); free(s);
    return a[3];
}
