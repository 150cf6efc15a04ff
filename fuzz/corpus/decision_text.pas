unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if ('SP' = 'SP') or ('SP' = 'RJ') then
     Result := 1;
end; 
end. 
